#include "core/config/build_settings.h"
#include "features/chat/controller/controller_fixture.h"
#include "features/chat/data/controller/rules/back_off.h"
#include "support/core/unwritable_preferences.h"
#include "support/services/recorded_log.h"

#include <QFile>
#include <QJsonArray>

#include <optional>

namespace quorvia::testing {
namespace {

using Session = ControllerTest;

TEST_F(Session, StartsFromItsCachedListAndReconcilesOnceWhenStable) {
    chat.addConversations(me, 3);
    app.start();
    chat.say(peer, toUser(me), "早");
    deliverBatch();
    app.restart();
    chat.say(peer, toUser(me), "在吗");
    // Forgets the requests of the first start, so that the admissions counted below are those of
    // this start alone: two refusals and then the grant, three in all.
    server.forgetRequests();
    chat.admission.refusals = 2;

    const Task<> started = app->start();
    // The list comes from the device here: the three added conversations and the one with the peer
    // make four. Its unread count is still 1, because the second message was sent after the
    // restart and only the server knows of it.
    waitUntil([&] { return !app->chats().isEmpty(); });
    EXPECT_THAT(app->chats(), SizeIs(4));
    EXPECT_EQ(app->totalUnread(), 1);
    EXPECT_FALSE(app->voiceCallEnabled());

    app.waitUntilConnected();
    await(started);
    EXPECT_TRUE(app->voiceCallEnabled());
    // The start is over without the server's list, which comes later by the clock.
    EXPECT_TRUE(app->waitingForInitialConversations());
    EXPECT_EQ(server.count("/recovery/admit"), 3);
    waitUntil([&] { return chat.admission.openTickets.isEmpty(); });

    // Only now does the count go from the cached 1 to the server's 2, and the last message to the
    // one sent while the controller was down.
    clock.advanceUntil([&] { return app->conversationsLoadedFromServer(); }, 1s);
    waitUntil([&] { return !app->refreshing(); });
    EXPECT_EQ(app->totalUnread(), 2);
    EXPECT_EQ(app->chats().first().lastMessage(), "在吗");

    // A second connection within the same session must not ask for the list again: ten seconds
    // later the count is still the 1 of the reconciliation above.
    app.cutSocket();
    app.waitUntilConnected();
    clock.advance(10s);
    app.roundTrip();
    EXPECT_EQ(server.count("/recovery/conversations"), 1);
}

TEST_F(Session, WithNothingToShowAsksForTheListAsSoonAsTheConnectionIsStable) {
    // What a user whose list is on show waits for, and this one must not.
    ASSERT_GT(stableClientJitter({"home-index", text(me), "1"}, 110'000), 11s);
    // None stored yet, and then one that holds an empty list.
    for (const bool snapshotStored : {false, true}) {
        SCOPED_TRACE(snapshotStored);
        if (snapshotStored) {
            // These two exist on the server only. The list stored by the first pass is empty, so
            // the second pass also starts with nothing to show, and gets its 2 conversations from
            // the server.
            chat.addConversations(me, 2);
            app.restart();
        }
        const Task<> started = app->start();
        app.waitUntilConnected();
        await(started);
        ASSERT_TRUE(app->chats().isEmpty());

        // The limit of 11s lies below the wait that is asserted at the top, so a load that waited
        // for that turn would come too late and fail the test.
        clock.advanceUntil([&] { return app->conversationsLoadedFromServer(); }, 250ms, 11s);
        waitUntil([&] { return !app->refreshing(); });
        EXPECT_EQ(app->chats().size(), snapshotStored ? 2 : 0);
    }

    // A list on show waits for its turn.
    app.restart();
    // The list stored by the last pass holds two conversations, so the same 11s that were enough
    // above must now pass without a load.
    const Task<> started = app->start();
    app.waitUntilConnected();
    await(started);
    ASSERT_THAT(app->chats(), SizeIs(2));
    clock.advance(11s);
    EXPECT_FALSE(app->conversationsLoadedFromServer());
}

TEST_F(Session, ARefusedUpgradeIsToldInChineseWithItsStatus) {
    const RecordedLog log;
    // Answers each attempt with 403 until the test ends, so a retry cannot connect and take the
    // banner away before it is read.
    server.script("/").reply(Reply::raw(403)).always();
    const Task<> started = app->start();
    clock.advanceUntil([&] { return app->connectionStatus() == ConnectionStatus::error; }, 250ms);
    await(started);
    EXPECT_EQ(app->error(), "服务器拒绝了连接升级（HTTP 403），正在尝试重新连接");
    // The log gets the bare reason, while the banner is the same text with the notice of the retry
    // after it.
    const QList<Json> failures = log.events("connect_failure_stage");
    ASSERT_THAT(failures, SizeIs(1));
    EXPECT_EQ(failures[0]["message"], "服务器拒绝了连接升级（HTTP 403）");
    EXPECT_EQ(failures[0]["details"]["errorType"], "WebSocketException");
}

// Each row fails the upgrade in another way, checks the banner, and then lets the same session
// recover through its own retries, with no new start.
TEST_F(Session, TheBannerOfAFailedUpgradeGoesOnceTheServerAcceptsAgain) {
    struct Failure {
        std::optional<Reply> reply; ///< None drops the connection without a reply.
        QString message;
    };
    // The status 101 is the one that accepts an upgrade, so the third row shows that the status
    // alone does not count as a confirmation.
    const Failure failures[] = {
        {Reply::raw(403), "服务器拒绝了连接升级（HTTP 403）"},
        {Reply::verbatim("SSH-2.0-OpenSSH_9.2\r\n\r\n"), "服务器对连接升级的应答无法识别"},
        {Reply::raw(101), "服务器没有确认连接升级"},
        {std::nullopt, "服务器没有应答连接升级便关闭了连接"},
    };
    for (const auto& [reply, message] : failures) {
        SCOPED_TRACE(message.toStdString());
        const RecordedLog log;
        standin::Script& upgrade = server.script("/");
        // Both arms stay in force until `cancel()` below, so that the retries fail in the same way
        // as the first attempt.
        reply ? upgrade.reply(*reply).always() : upgrade.cut().always();
        app.restart();
        const Task<> started = app->start();
        clock.advanceUntil([&] { return app->connectionStatus() == ConnectionStatus::error; }, 250ms);
        await(started);
        EXPECT_EQ(app->error(), message + "，正在尝试重新连接");
        ASSERT_FALSE(log.events("connect_failure_stage").isEmpty());
        EXPECT_EQ(log.events("connect_failure_stage").last()["message"], message);

        upgrade.cancel();
        // Moving the clock is all it takes, as the pending retry connects by itself. The error
        // must then be gone altogether, not replaced by another text.
        clock.advanceUntil([&] { return app->connectionStatus() == ConnectionStatus::connected; }, 250ms);
        EXPECT_EQ(app->error(), std::nullopt);
    }
}

// Here the socket opens, but the server's greeting stays away. The banner is the bare message,
// without the notice of a retry that follows a failed upgrade.
TEST_F(Session, TheBannerOfAFailedHandshakeGoesOnceTheServerGreetsAgain) {
    struct Failure {
        bool closes; ///< The server closes the socket at once; else it keeps silent.
        QString message;
    };
    const Failure failures[] = {
        {false, "IM 握手超时，请检查网络后重试"},
        {true, "IM 连接在握手前已关闭"},
    };
    for (const auto& [closes, message] : failures) {
        SCOPED_TRACE(message.toStdString());
        chat.gateway.greets = false;
        app.restart();
        // Counted before the start, so that the wait below ends with a socket of this pass and not
        // with one that an earlier pass left behind.
        const std::size_t opened = server.sockets().size();
        const Task<> started = app->start();
        clock.advanceUntil([&] { return server.sockets().size() > opened && server.lastSocket().isOpen(); }, 250ms);
        const auto failed = [&] { return app->connectionStatus() == ConnectionStatus::error; };
        // A close is noticed without the clock, so real waiting is enough. Silence is only noticed
        // by a timeout, which needs the clock to move.
        if (closes) {
            server.lastSocket().close();
            waitUntil(failed);
        } else {
            clock.advanceUntil(failed, 250ms);
        }
        await(started);
        EXPECT_EQ(app->error(), message);

        chat.gateway.greets = true;
        clock.advanceUntil([&] { return app->connectionStatus() == ConnectionStatus::connected; }, 250ms);
        EXPECT_EQ(app->error(), std::nullopt);
    }
}

// A 404 is taken as the final word, so one request is made. Another failure is tried three times
// before the client connects without an admission. In both cases the connection must come about.
TEST_F(Session, ConnectsWithoutAServerThatAdmits) {
    for (const Reply& reply : {Reply::notFound(), Reply::fail("内部错误")}) {
        standin::Script& admit = server.script("/recovery/admit").reply(reply).always();
        app.restart();
        app->start();
        app.waitUntilConnected();
        EXPECT_EQ(admit.hits(), reply.status == 404 ? 1 : 3);
        // Takes the script away, so that it cannot answer the requests of the next pass.
        admit.cancel();
    }
}

TEST_F(Session, CatchesUpOnTheOpenConversationAfterADroppedSocket) {
    chat.say(peer, toUser(me), "一");
    app.start();
    app.open(toUser(peer));
    app.cutSocket();
    // Said after the cut and before the reconnection, so the old socket cannot bring it. The open
    // conversation has to fetch it once it is connected again.
    chat.say(peer, toUser(me), "二");
    app.waitUntilConnected();
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("一", "二"));
}

// A file stands where the store's folder should be, so nothing can be written there until it is taken away. The user
// is told once, the chat goes on from the server, and what could not be written is written at the next chance.
TEST_F(Session, AStoreThatCannotBeWrittenIsToldOnceAndCatchesUpWhenItCan) {
    // The path of a plain file serves as the folder of the database, so neither the folder nor
    // `messages.db` can be made below it.
    const QString folder = newFile("messages-later", "in the way");
    app.restartWithDatabase(folder + "/messages.db");
    QStringList told;
    QObject::connect(&app->repository()->localWriteAlarm(), &LocalWriteAlarm::raised,
                     [&told](const QString& text) { told << text; });
    chat.say(peer, toUser(me), "一");
    app.start();
    app.open(toUser(peer));
    chat.say(peer, toUser(me), "二");
    app.roundTrip();
    app.say("三");
    chat.say(peer, toUser(me), "四");
    app.roundTrip();
    EXPECT_THAT(told, ElementsAre(unwritableDataFolderMessage(folder)));
    EXPECT_THAT(app.texts(), ElementsAre("一", "二", "三", "四"));
    // The server has all four, the user's own one included, so the failing store has held back
    // neither sending nor receiving.
    EXPECT_THAT(chat.messages(me, toUser(peer)), SizeIs(4));

    // With the file gone the folder can be made. The fifth message brings the next write, and the
    // store must then hold all five, not just the newest. The alarm stays at one.
    ASSERT_TRUE(QFile::remove(folder));
    chat.say(peer, toUser(me), "五");
    app.roundTrip();
    QStringList stored;
    for (const KivMessage& message :
         await(app->repository()->messageCache().cachedMessages(app.chatWith(toUser(peer)), text(me)))) {
        stored << message.text();
    }
    EXPECT_THAT(stored, ElementsAre("一", "二", "三", "四", "五"));
    EXPECT_THAT(told, SizeIs(1));
}

// Goes through three stages: a refresh that fails, a retry of the client's own that fails too, and
// the return of the server. The banner has to stand through the first two and go with the third.
TEST_F(Session, KeepsRecoveringUntilTheApiIsBack) {
    await(app->start());
    standin::Script& outage = server.script("/recovery/conversations").reply(Reply::raw(502)).always();
    const Task<> refreshed = app->refresh();
    clock.advanceUntil([&] { return refreshed.isDone(); });
    EXPECT_EQ(app->error(), "服务器连接失败，正在尝试重新连接");

    // Waits for a request beyond those of the first refresh and for its end, so that the banner is
    // read after a failed retry and not in the middle of one.
    const int firstHits = outage.hits();
    clock.advanceUntil([&] { return outage.hits() > firstHits && !app->refreshing(); }, 250ms);
    settle();
    EXPECT_EQ(app->error(), "服务器连接失败，正在尝试重新连接");

    outage.cancel();
    clock.advanceUntil([&] { return app->conversationsLoadedFromServer() && !app->error(); }, 250ms);
}

TEST_F(Session, EndsUpOnlineHoweverOftenItIsMinimisedAndRestored) {
    app.start();
    app.open(toUser(peer));
    app->handleAppBackground();
    EXPECT_EQ(app->connectionStatus(), ConnectionStatus::closed);
    waitUntil([&] { return !chat.isOnline(me); });
    chat.say(peer, toUser(me), "回来了吗");
    clock.advance(1min);
    EXPECT_FALSE(chat.isOnline(me));

    // Holds the answer to the admission, so that the first resume is still under way when the app
    // goes to the background again and a second resume begins.
    standin::Script& admit = server.script("/recovery/admit").hold();
    app->reconnectImAfterResume();
    waitUntil([&] { return admit.waiting() == 1; });
    app->handleAppBackground();
    // Only this last resume is awaited. The earlier one, which the background overtook, must not
    // leave the client closed when its answer comes.
    const Task<> resumed = app->reconnectImAfterResume();
    admit.release();
    await(resumed);
    ASSERT_EQ(app->connectionStatus(), ConnectionStatus::connected);
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("回来了吗"));
}

// The grace is 30s: after 29s the socket is still kept, and one second more closes it. The
// completer stands for the native window, which stays open until the test completes it.
TEST_F(Session, KeepsTheSocketForAGraceWhileANativeWindowIsOpen) {
    app.start();
    const Completer<int> picker;
    const Task<int> picked = app->runWithTransientNativeUi([&] { return picker.task(); });
    app->handleAppBackground();
    clock.advance(29s);
    EXPECT_EQ(app->connectionStatus(), ConnectionStatus::backgroundTransient);
    clock.advance(1s);
    EXPECT_EQ(app->connectionStatus(), ConnectionStatus::closed);

    // The window's result still reaches its caller after the socket has closed, and the lease ends
    // with the task.
    picker.complete(7);
    settle();
    EXPECT_EQ(picked.result(), 7);
    EXPECT_FALSE(app->hasTransientNativeUiLease());
}

TEST_F(Session, ARestoreOnTheKeptSocketStillFindsTheConnectionStable) {
    const RecordedLog log;
    app.start();
    ASSERT_THAT(log.events("connection_stable"), IsEmpty());
    const Completer<int> picker;
    const Task<int> picked = app->runWithTransientNativeUi([&] { return picker.task(); });
    app->handleAppBackground();
    // These 20s lie within the grace of 30s, so the restore finds the old socket still open. The
    // connection must be reported stable afterwards, once, though the background came in between.
    clock.advance(20s);
    await(app->reconnectImAfterResume());
    EXPECT_EQ(app->connectionStatus(), ConnectionStatus::connected);

    clock.advance(31s);
    app.roundTrip();
    settle();
    EXPECT_THAT(log.events("connection_stable"), SizeIs(1));
    picker.complete(1);
    settle();
}

// The first half keeps a prompt open while a second packet tells of the expiry, which must not
// prompt again. The second half disposes the controller from within the prompt, after which it may
// neither signal a change nor connect again.
TEST_F(Session, PromptsOnceOnExpiryAndMayBeDisposedFromThePrompt) {
    app.start();
    const Completer<bool> answer;
    app.answerExpiry = [&] { return answer.task(); };
    receive(16, {{"code", 1}, {"msg", "登录状态已失效"}});
    receive(701, {{"msg", "登录状态已失效"}});
    EXPECT_EQ(app.expiryPrompts, 1);
    answer.complete(false);
    settle();
    EXPECT_EQ(app->error(), std::nullopt);

    // Counts only from here on, so the signals of the first half stay out of it.
    int changes = 0;
    QObject::connect(app.controller.get(), &ChatController::changed, [&changes] { ++changes; });
    app.answerExpiry = [&] {
        app->dispose();
        return Task<bool>::ready(true);
    };
    chat.push(me, 16, {{"code", 1}});
    waitUntil([&] { return !chat.isOnline(me); });
    clock.advance(5min);
    // One prompt from each half makes two.
    EXPECT_EQ(app.expiryPrompts, 2);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(chat.isOnline(me));
}

TEST_F(Session, AFailedLoadTurnsEverySwitchOffUntilTheNextRefresh) {
    app.start();
    // Refuses requests to any path, so the load fails whichever endpoint it asks.
    standin::Script& refusal = server.script("*").reply(Reply::fail("内部错误")).always();
    await(app->loadClientSwitches());
    EXPECT_EQ(app->featureFlags(), FeatureFlags());
    refusal.cancel();
    // No load is called for here: the client's own next refresh has to bring the switches back
    // within two minutes.
    clock.advanceUntil([&] { return app->videoCallEnabled(); }, 1s, 2min);
}

// The server's switches hold while the preferences cannot take their copy, as on a full disk.
TEST_F(Session, TheSwitchesHoldWhenTheirCopyCannotBeWritten) {
    app.start();
    await(app->loadClientSwitches());
    const FeatureFlags loaded = app->featureFlags();
    // If nothing had been switched on, the comparison at the end would also hold for a load that
    // had lost everything.
    ASSERT_NE(loaded, FeatureFlags());
    const UnwritablePreferences full;
    clock.advance(1s);
    await(app->loadClientSwitches());
    EXPECT_EQ(app->featureFlags(), loaded);
}

// A cookie that the preferences cannot take is kept in memory, and told as any local write that fails for want of room.
TEST_F(Session, ACallWhoseCookieCannotBeWrittenSucceedsAndIsToldOnce) {
    app.start();
    QStringList told;
    QObject::connect(&app->repository()->localWriteAlarm(), &LocalWriteAlarm::raised,
                     [&told](const QString& text) { told << text; });
    // Lasts to the end of the test, so the cookie never reaches the preferences and the third
    // request can only take it from memory.
    const UnwritablePreferences full;
    server.script("/chat/applyList.tio_x").reply(Reply::ok(QJsonArray()).withCookie("lb", "7")).times(2);
    EXPECT_THAT(await(app->friendApplications()), IsEmpty());
    EXPECT_THAT(await(app->friendApplications()), IsEmpty());
    EXPECT_THAT(told, ElementsAre(unwritableDataFolderMessage(BuildSettings::current().supportFolder)));
    // The script was good for two answers, so this call gets no new cookie. It is made for the
    // header that it sends.
    await(app->friendApplications());
    EXPECT_THAT(server.lastRequest("/chat/applyList.tio_x").header("Cookie").toStdString(),
                ::testing::HasSubstr("lb=7"));
}

// A write that brings the database no row is no sign that it takes writes again, so the cookie that the preferences
// cannot take next is not told a second time.
TEST_F(Session, TheDatabaseAndThePreferencesFailingTogetherAreToldOnce) {
    const QString database = newFile("messages-later", "in the way");
    app.restartWithDatabase(database + "/messages.db");
    QStringList told;
    QObject::connect(&app->repository()->localWriteAlarm(), &LocalWriteAlarm::raised,
                     [&told](const QString& text) { told << text; });
    app.start();
    app.open(toUser(peer));
    // The database has failed by now and been told, which is why the one message names its folder
    // and not that of the preferences.
    const UnwritablePreferences full;
    server.script("/chat/applyList.tio_x").reply(Reply::ok(QJsonArray()).withCookie("lb", "7"));
    EXPECT_THAT(await(app->friendApplications()), IsEmpty());
    EXPECT_THAT(told, ElementsAre(unwritableDataFolderMessage(database)));
}

TEST_F(Session, ASlowPacketIsLoggedWithItsCircumstances) {
    const RecordedLog log;
    receive(701, {{"msg", "操作失败"}});
    // Each signalled change takes 40ms of the clock while a packet is being applied, which makes
    // that packet slow. The 701 before it was applied without this delay, and of the two after it
    // only 622 may be logged.
    QObject::connect(app.controller.get(), &ChatController::changed, [this] { clock.advance(40ms); });
    receive(622, {{"g", 77}});
    receive(750, {{"oper", 31}});
    const QList<Json> events = log.events("im_packet_apply_slow");
    ASSERT_THAT(events, SizeIs(1));
    // No digit may stand between the name and 622, so 622 must be the first number after `command`
    // and cannot be matched from some later field.
    EXPECT_THAT(events.first().encode().toStdString(),
                ::testing::ContainsRegex("command[^0-9]+622.*historyState.*loading"));
}

TEST_F(Session, ATicketGrantedAfterTheEndStillGoesBack) {
    standin::Script& admit = server.script("/recovery/admit").hold();
    app->start();
    waitUntil([&] { return admit.waiting() == 1; });
    // The server has already granted the ticket and only its answer is held. The controller is
    // then destroyed without having seen it, yet the late answer must still lead to the ticket's
    // return.
    ASSERT_THAT(chat.admission.openTickets, SizeIs(1));
    app.controller.reset();
    admit.release();
    waitUntil([&] { return chat.admission.openTickets.isEmpty(); });
    EXPECT_FALSE(chat.isOnline(me));
}

TEST_F(Session, AnUploadOutlivesTheController) {
    app.start();
    app.open(toUser(peer));
    app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
    // Destroys the controller with the upload just begun and its task not awaited. The message
    // must still reach the peer, so the upload may not depend on the controller's lifetime.
    app.controller.reset();
    waitUntil([&] { return chat.messages(peer, toUser(me)).size() == 1; });
}

} // namespace

} // namespace quorvia::testing
