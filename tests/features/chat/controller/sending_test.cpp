#include "features/chat/controller/controller_fixture.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "standin/chat/media/samples.h"
#include "support/disk/sqlite_disk.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

namespace quorvia::testing {
namespace {

namespace samples = standin::chat::samples;

class Sending : public ControllerTest {
protected:
    /// What the conversation shows after the client starts again.
    QStringList textsAfterARestart(standin::chat::Target target) {
        restartAndOpen(target);
        return app.texts();
    }

    Sending() {
        chat.say(peer, toUser(me), "早");
        app.start();
        app.open(toUser(peer));
    }

    KivMessage last() const { return app->messages().last(); }
    QString lastError() const { return last().raw()["lastSendError"].textOr(); }

    /// Sends `text` and waits until the server has received it, whatever it then does with it. Answers the text's
    /// client id.
    QString sendUntilTheServerHasIt(const QString& text, const std::optional<KivMessage>& quote = {}) {
        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        EXPECT_TRUE(app->sendText(text, {}, quote));
        const QString clientId = last().localId();
        waitUntil([&] { return chat.gateway.received(me, Command::SendToPeer).size() > sent; });
        return clientId;
    }

    /// The peer writes "后一" and "后二" while `socket` holds the echo of the user's `text`, which then comes after
    /// them.
    void letTheEchoThroughAfterTwoTexts(standin::Socket& socket, const QString& text) {
        chat.say(peer, toUser(me), "后一");
        chat.say(peer, toUser(me), "后二");
        socket.release([&text](QList<standin::SocketMessage>& held) {
            const auto echo = std::ranges::find_if(
                held, [&text](const standin::SocketMessage& message) { return message.bytes.contains(text.toUtf8()); });
            ASSERT_NE(echo, held.end());
            std::rotate(echo, echo + 1, held.end());
        });
    }

    /// Sends "到了" with the socket held, so that the server takes it but its echo stays back, and leaves the
    /// conversation. Answers the text's client id.
    QString sendAndLeaveBeforeTheEcho(standin::Socket& socket) {
        socket.hold();
        const QString clientId = sendUntilTheServerHasIt("到了");
        app.close();
        return clientId;
    }

    /// A new friend who wrote "早", in whose conversation the client starts again over the store in `database`.
    Id aFriendWhoSaidMorningOverAStore(const QString& database) {
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "早");
        restartOverAStore(database, toUser(other));
        return other;
    }

    /// Sends `text`, which the server loses, and lets its time-out pass.
    void letALostTextTimeOut(const QString& text) {
        chat.gateway.ignored = {Command::SendToPeer};
        app.say(text);
        clock.advance(15s);
        settle();
        chat.gateway.ignored.clear();
    }

    /// Starts again over a store whose disk is full from now on, until `full` is reset, and opens the conversation.
    void restartOnAFullDisk(std::optional<FailingWrites>& full, standin::chat::Target target) {
        const QString database = testPath("full-disk.db");
        restartOverAStore(database, target);
        full.emplace(ENOSPC);
        restartOverAStore(database, target);
    }

    /// What the user does to the own delivered text that the conversation with `other` shows last, or what happens to
    /// it there.
    enum class Step { deleted, recalled, edited, pagedAway };
    void take(Step step, Id other) {
        switch (step) {
        case Step::deleted:
            await(app->deleteMessages({last()}));
            break;
        case Step::recalled:
            await(app->recallMessage(last()));
            break;
        case Step::edited:
            await(app->editTextMessage(last(), "到了，在门口"));
            break;
        case Step::pagedAway:
            // The peer writes more than a page after it.
            chat.sayMany(other, toUser(me), 45);
            deliverBatch();
            break;
        }
    }

    /// The stored texts of the conversation, those that failed marked so.
    QStringList stored(standin::chat::Target target) {
        QStringList texts;
        for (const KivMessage& message :
             await(app->repository()->messageCache().cachedMessages(app.chatWith(target), text(me)))) {
            texts.append(message.text() + (messageSendFailed(message) ? " (failed)" : ""));
        }
        return texts;
    }

    /// What the server holds of the conversation, as the user sees it there.
    QStringList serverTexts(standin::chat::Target target) const {
        QStringList texts;
        for (const auto& message : chat.messages(me, target)) {
            texts.append(message.content);
        }
        return texts;
    }

    /// Sends "别丢", which the server loses, leaves its conversation and comes back while its time-out runs.
    void leaveATextBehindAndComeBack() {
        chat.gateway.ignored = {Command::SendToPeer};
        ASSERT_TRUE(app->sendText("别丢"));
        app.roundTrip();
        app.close();
        app.open(toUser(peer));
    }
};

TEST_F(Sending, TwoUsersSeeEveryKindOfMessageOnce) {
    ChatDevice other{server, clock, peer};
    other.start();
    other.open(toUser(me));

    ASSERT_TRUE(app->sendText("  你好 ", {}, last()));
    EXPECT_TRUE(last().sending());
    EXPECT_EQ(app->chats().first().lastMessage(), "你好");
    const QString picture = newFile("图.png", samples::landscape(1));
    EXPECT_TRUE(await(app->sendImage(picture, "图.png")));
    EXPECT_TRUE(await(app->sendFile(newFile("周报.txt", "内容"), "周报.txt")));
    EXPECT_TRUE(await(app->sendVideo(newFile("片.mp4", samples::video(1, 2)), "片.mp4")));
    EXPECT_TRUE(await(app->sendAudio(newFile("音.wav", samples::voice(1)), "音.wav", 1)));
    EXPECT_TRUE(await(app->sendSticker(newFile("笑.png", samples::sticker(1)), "笑.png")));
    await(app->sendCard(text(me), 1));
    app.roundTrip();
    clock.advance(1s);

    for (ChatDevice* device : {&app, &other}) {
        device->roundTrip();
        const QList<KivMessage> messages = (*device)->messages();
        QList<int> types;
        for (const KivMessage& message : messages) {
            EXPECT_TRUE(message.mid() && !message.sending() && !message.isLocal());
            types.append(message.contentType());
        }
        ASSERT_THAT(types, ElementsAre(1, 1, 6, 3, 5, 4, 6, 9));
        EXPECT_EQ(messages[1].quote().value().quotemsgcontent, "早");
        EXPECT_TRUE(firstMediaInfo(messages[6]).value().isSticker);
        EXPECT_EQ((*device)->totalUnread(), 0);
    }
    EXPECT_EQ(app->messages()[2].localFilePath(), picture);
    EXPECT_EQ(app->messages()[2].raw()["waitingForSync"], Json(false));
    EXPECT_EQ(other->messages()[2].localFilePath(), std::nullopt);
}

TEST_F(Sending, MentionsAreTidiedAndSentToAGroup) {
    const Id group = chat.addGroup(me, {peer}).id;
    app.open(toGroup(group));
    app->sendText("@陈远 看一下", {" " + text(peer), text(peer), ""});
    app.roundTrip();
    ASSERT_THAT(app->messages(), SizeIs(1));
    EXPECT_EQ(chat.messages(peer, toGroup(group)).last().extra["at"].toString(), text(peer));
}

TEST_F(Sending, ATimedOutTextSurvivesReopeningAndIsRetriedUnderItsId) {
    app.say("好的");
    chat.gateway.ignored = {Command::SendToPeer};
    const QString clientId = app.say("好的").localId();
    clock.advance(15s);
    EXPECT_EQ(lastError(), "消息发送超时，请检查网络后点击重试");

    app.close();
    chat.say(peer, toUser(me), "收到");
    deliverBatch();
    app.open(toUser(peer));
    // It stands where it was typed, before the answer that came later.
    ASSERT_THAT(app.texts(), ElementsAre("早", "好的", "好的", "收到"));
    ASSERT_TRUE(messageSendFailed(app->messages()[2]));

    // Sent again, it goes last, where the server's copy stands, also after a restart.
    chat.gateway.ignored.clear();
    app->retryMessage(app->messages()[2]);
    EXPECT_THAT(app.texts(), ElementsAre("早", "好的", "收到", "好的"));
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "好的");
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("早", "好的", "收到", "好的"));
    EXPECT_TRUE(last().mid() && !messageSendFailed(last()));
    EXPECT_EQ(chat.messages(peer, toUser(me)).last().clientId, clientId);
    EXPECT_THAT(textsAfterARestart(toUser(peer)), ElementsAre("早", "好的", "收到", "好的"));
}

// The echo of "先发" comes after two later texts of the peer: it stands where the server numbered it, and the
// list's summary stays on the newest message, the same after a restart.
TEST_F(Sending, AnEchoThatComesLateStandsByItsRankAndLeavesTheSummaryOnTheNewest) {
    standin::Socket& socket = chat.socketOf(me);
    socket.hold();
    ASSERT_TRUE(app->sendText("先发"));
    waitUntil([&] { return chat.gateway.received(me, Command::SendToPeer).size() == 1; });
    letTheEchoThroughAfterTwoTexts(socket, "先发");
    waitUntil([&] { return last().mid() && app.texts().size() == 4; });
    EXPECT_THAT(app.texts(), ElementsAre("早", "先发", "后一", "后二"));
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "后二");
    EXPECT_THAT(textsAfterARestart(toUser(peer)), ElementsAre("早", "先发", "后一", "后二"));
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "后二");
}

// The same once the user has left the conversation: the late echo does not become the summary.
TEST_F(Sending, AnEchoThatComesLateToAConversationNotOpenLeavesTheSummaryOnTheNewest) {
    standin::Socket& socket = chat.socketOf(me);
    sendAndLeaveBeforeTheEcho(socket);
    letTheEchoThroughAfterTwoTexts(socket, "到了");
    app.roundTrip();
    deliverBatch();
    app.roundTrip();
    deliverBatch();
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "后二");
}

// The server took "好的", or lost it, and its socket then answered nothing, so that the text timed out. A retry
// pressed at once waits for the server to tell whether it holds the text, or for a connection to ask, and says so.
// A copy on the server settles the text where the server ranks it, before the answer that came later, and nothing
// goes out again; without one, the text goes out once.
TEST_F(Sending, ARetryOfATextThatMayHaveReachedTheServerAsksItFirst) {
    struct Case {
        bool group;
        bool taken;
        bool offline;
    };
    for (const auto [group, taken, offline] :
         {Case{false, true, false}, Case{false, false, false}, Case{true, true, false}, Case{true, false, false},
          Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << (group ? "group, " : "peer, ") << (taken ? "taken" : "lost") << (offline ? ", offline" : ""));
        const Id other = chat.addFriend(me, "苏晴");
        const standin::chat::Target target = group ? toGroup(chat.addGroup(me, {other}).id) : toUser(other);
        const standin::chat::Target toMe = group ? target : toUser(me);
        const Command command = group ? Command::SendToGroup : Command::SendToPeer;
        chat.say(other, toMe, "早");
        app.open(target);
        chat.gateway.hangAfter = {command};
        if (!taken) {
            chat.gateway.ignored = {command};
        }
        const qsizetype sent = chat.gateway.received(me, command).size();
        ASSERT_TRUE(app->sendText("好的"));
        waitUntil([&] { return chat.gateway.received(me, command).size() > sent; });
        chat.say(other, toMe, "收到");
        clock.advance(15s);
        ASSERT_EQ(lastError(), "消息发送超时，请检查网络后点击重试");
        chat.gateway.hangAfter.clear();
        chat.gateway.ignored.clear();
        standin::Script* admit = nullptr;
        if (offline) {
            app.cutSocket();
            admit = &server.script("/recovery/admit").hold();
        }

        app->retryMessage(last());
        EXPECT_TRUE(last().sending());
        EXPECT_EQ(awaitedText(last()), offline ? "等待网络连接" : "正在向服务器确认是否已发出");
        // A second press while it waits changes nothing.
        app->retryMessage(last());
        if (admit != nullptr) {
            admit->release();
        } else {
            app.cutSocket();
        }
        app.waitUntilConnected();
        app.roundTrip();
        clock.advance(1s);
        app.roundTrip();
        EXPECT_EQ(chat.gateway.received(me, command).size(), sent + (taken ? 1 : 2));
        const QStringList order = taken ? QStringList{"早", "好的", "收到"} : QStringList{"早", "收到", "好的"};
        EXPECT_EQ(app.texts(), order);
        EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
        EXPECT_EQ(app.chatWith(target).lastMessage(), order.last());
        EXPECT_EQ(serverTexts(target), order);
        EXPECT_EQ(textsAfterARestart(target), order);
    }
}

// A text that provably never left is sent again at once, without asking the server first.
TEST_F(Sending, ATextThatNeverLeftIsRetriedAtOnce) {
    enum class Way { refused, blockedBeforeTheFirstPage, socketClosedBeforeTheWrite };
    for (const Way way : {Way::refused, Way::blockedBeforeTheFirstPage, Way::socketClosedBeforeTheWrite}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "早");
        standin::Script* admit = nullptr;
        if (way == Way::blockedBeforeTheFirstPage) {
            app->openChat(app.chatWith(toUser(other)));
            app->setIosChatPageVisible(*app->activeChat(), app->activeChatGeneration(), true);
        } else {
            app.open(toUser(other));
        }
        if (way == Way::refused) {
            chat.gateway.ignored = {Command::SendToPeer};
        } else if (way == Way::socketClosedBeforeTheWrite) {
            app.cutSocket();
            admit = &server.script("/recovery/admit").hold();
        }
        ASSERT_TRUE(app->sendText("别丢"));
        if (way == Way::refused) {
            // Pressed in the turn of the refusal, before anything could have asked the server.
            waitUntil([&] { return !chat.gateway.received(me, Command::SendToPeer).isEmpty(); });
            chat.gateway.ignored.clear();
            receive(701, {{"msg", "你已被禁言"}});
        } else {
            clock.advance(15s);
            if (admit != nullptr) {
                admit->release();
                app.waitUntilConnected();
            }
            app.roundTrip();
        }
        const qsizetype shown = app.texts().indexOf("别丢");
        ASSERT_TRUE(messageSendFailed(app->messages().value(shown)));

        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        app->retryMessage(app->messages()[shown]);
        EXPECT_EQ(awaitedText(last()), "");
        waitUntil([&] { return chat.gateway.received(me, Command::SendToPeer).size() == sent + 1; });
        app.roundTrip();
        EXPECT_THAT(app.texts(), ElementsAre("早", "别丢"));
        EXPECT_TRUE(last().mid().has_value());
    }
}

// A text that never left is retried while the disk is full, so the store keeps it as it was: failed, and never
// handed over. The server takes it, and its copy is soon more than a page back. After a restart the row cannot tell
// that it went out, so it is asked about before anything goes out again.
TEST_F(Sending, ATextRetriedOnAFullDiskIsAskedAboutAfterARestart) {
    SqliteDisk disk;
    const QString database = testPath("retried-on-a-full-disk.db");
    const Id other = aFriendWhoSaidMorningOverAStore(database);
    app.cutSocket();
    standin::Script& admit = server.script("/recovery/admit").hold();
    ASSERT_TRUE(app->sendText("别丢"));
    const QString clientId = last().localId();
    clock.advance(15s);
    admit.release();
    app.waitUntilConnected();
    app.roundTrip();
    ASSERT_TRUE(messageSendFailed(last()));
    ASSERT_FALSE(mayHaveReachedServer(last()));
    settle();

    disk.failWrites(ENOSPC);
    app->retryMessage(last());
    waitUntil([&] { return !chat.gateway.received(me, Command::SendToPeer).isEmpty(); });
    app.roundTrip();
    chat.sayMany(other, toUser(me), 60);
    app.restartWithDatabase(database);
    disk.failWrites(0);
    app.start();
    app.open(toUser(other));
    const QList<KivMessage> shown = app->messages();
    const auto failed = std::ranges::find_if(shown, [&](const KivMessage& message) {
        return !message.mid() && message.localId() == clientId && messageSendFailed(message);
    });
    if (failed != shown.end()) {
        app->retryMessage(*failed);
    }
    app.roundTrip();
    clock.advance(1s);
    app.roundTrip();
    EXPECT_EQ(chat.state.thread(me, toUser(other)).handInsBySenderAndClientId.value({me, clientId}), 1);
    EXPECT_EQ(serverTexts(toUser(other)).count("别丢"), 1);
    EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
}

TEST_F(Sending, ATextThatWaitsForTheConnectionIsKeptWhenTheUserLeaves) {
    app.cutSocket();
    standin::Script& admit = server.script("/recovery/admit").hold();
    app->sendText("别丢");
    app.close();
    admit.release();
    app.waitUntilConnected();
    app.open(toUser(peer));
    EXPECT_THAT(app.texts(), ElementsAre("早", "别丢"));
    EXPECT_EQ(lastError(), "消息发送失败，请检查网络后重试");
    EXPECT_THAT(chat.messages(peer, toUser(me)), SizeIs(1));
}

TEST_F(Sending, ATextSentWhileOfflineGoesOutOnceConnected) {
    app.cutSocket();
    app->sendText("稍等");
    app.waitUntilConnected();
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("早", "稍等"));
    EXPECT_TRUE(last().mid());
}

// The client ends while a text is still shown as sending. At the next start the text is there once: failed, for the
// user to send again, unless the server took it, whose copy then stands in its place.
TEST_F(Sending, ATextUnderWayWhenTheClientEndsIsFoundOnceAtTheNextStart) {
    enum class Way { offline, droppedByTheServer, droppedAndLeft, takenWithTheEchoHeld };
    for (const Way way : {Way::offline, Way::droppedByTheServer, Way::droppedAndLeft, Way::takenWithTheEchoHeld}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        app.open(toUser(other));
        standin::Script* admit = nullptr;
        switch (way) {
        case Way::offline:
            app.cutSocket();
            admit = &server.script("/recovery/admit").hold();
            break;
        case Way::droppedByTheServer:
        case Way::droppedAndLeft:
            chat.gateway.ignored = {Command::SendToPeer};
            break;
        case Way::takenWithTheEchoHeld:
            chat.socketOf(me).hold();
            break;
        }
        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        ASSERT_TRUE(app->sendText("别丢"));
        const QString clientId = last().localId();
        if (way != Way::offline) {
            waitUntil([&] { return chat.gateway.received(me, Command::SendToPeer).size() > sent; });
        }
        ASSERT_TRUE(last().sending());
        if (way == Way::droppedAndLeft) {
            app.close();
        }

        app.restart();
        if (admit != nullptr) {
            admit->cancel();
            admit->release();
        }
        chat.gateway.ignored.clear();
        // The clock runs while the new controller connects, as the old one was still reconnecting.
        const Task<> started = app->start();
        clock.advanceUntil([&] { return started.isDone(); });
        app.open(toUser(other));
        EXPECT_THAT(app.texts(), ElementsAre("别丢")) << "the text is gone or doubled";
        if (app->messages().size() != 1) {
            continue;
        }
        EXPECT_EQ(last().localId(), clientId);
        if (way == Way::takenWithTheEchoHeld) {
            EXPECT_TRUE(last().mid().has_value());
            EXPECT_FALSE(messageSendFailed(last()));
        } else {
            EXPECT_EQ(last().mid(), std::nullopt);
            EXPECT_TRUE(messageSendFailed(last()));
            EXPECT_THAT(chat.messages(other, toUser(me)), IsEmpty());
        }
    }
}

// The store holds a text under way as failed; on coming back while its time-out runs, the user still sees it sending.
TEST_F(Sending, ATextLeftBehindIsSendingOnReturnUntilItsTimeOut) {
    leaveATextBehindAndComeBack();
    ASSERT_THAT(app.texts(), ElementsAre("早", "别丢"));
    EXPECT_TRUE(last().sending());
    EXPECT_FALSE(messageSendFailed(last()));

    clock.advance(15s);
    settle();
    ASSERT_THAT(app.texts(), ElementsAre("早", "别丢"));
    EXPECT_EQ(lastError(), "消息发送超时，请检查网络后点击重试");
}

// Back in its conversation, a text left behind that the server then refuses shows the refusal, not sending again.
TEST_F(Sending, ATextLeftBehindAndRefusedOnReturnStaysFailed) {
    leaveATextBehindAndComeBack();
    ASSERT_TRUE(last().sending());

    receive(701, {{"msg", "你已被禁言"}});
    ASSERT_THAT(app.texts(), ElementsAre("早", "别丢"));
    EXPECT_FALSE(last().sending());
    EXPECT_EQ(lastError(), "你已被禁言");
}

// A kill may come in any turn after the text shows, so the store has its record from the turn that shows it.
TEST_F(Sending, TheStoreTakesATextInTheTurnItShows) {
    chat.gateway.ignored = {Command::SendToPeer};
    ASSERT_TRUE(app->sendText("别丢"));
    const Task<QList<KivMessage>> stored =
        app->repository()->messageCache().cachedMessages(*app->activeChat(), text(me));
    QStringList texts;
    for (const KivMessage& message : await(stored)) {
        texts.append(message.text() + (messageSendFailed(message) ? " (failed)" : ""));
    }
    EXPECT_THAT(texts, ElementsAre("早", "别丢 (failed)"));
}

// A text read back as failed goes out again under its client id, with its quote, and shows once as delivered, also
// when the server had taken it and its copy comes only after the retry.
TEST_F(Sending, ATextReadBackAsFailedIsSentAgainOnce) {
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken with the echo held" : "dropped by the server");
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "早");
        app.open(toUser(other));
        if (taken) {
            chat.socketOf(me).hold();
        } else {
            chat.gateway.ignored = {Command::SendToPeer};
        }
        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        const QString clientId = sendUntilTheServerHasIt("别丢", last());

        // The next start reads the store before the server answers, and its search finds nothing.
        server.script("/chat/searchP2PMessages.tio_x").reply(Reply::fail("服务繁忙"));
        app.restart();
        chat.gateway.ignored.clear();
        chat.gateway.greets = false;
        const Task<> started = app->start();
        clock.advanceUntil([&] { return started.isDone(); });
        app->openChat(app.chatWith(toUser(other)));
        app->setIosChatPageVisible(*app->activeChat(), app->activeChatGeneration(), true);
        settle();
        ASSERT_THAT(app.texts(), ElementsAre("早", "别丢"));
        ASSERT_TRUE(messageSendFailed(last()));

        chat.gateway.greets = true;
        clock.advanceUntil([&] { return app->connectionStatus() == ConnectionStatus::connected; });
        app->retryMessage(last());
        app.roundTrip();
        clock.advance(1s);
        app.roundTrip();
        EXPECT_THAT(app.texts(), ElementsAre("早", "别丢"));
        EXPECT_EQ(last().localId(), clientId);
        EXPECT_TRUE(last().mid().has_value());
        EXPECT_FALSE(messageSendFailed(last()));
        const auto packets = chat.gateway.received(me, Command::SendToPeer);
        // A copy of a taken text that comes before the retry leaves it nothing to send.
        if (!taken) {
            ASSERT_EQ(packets.size(), sent + 2);
        }
        EXPECT_EQ(packets.last().string("clientmsgid"), clientId);
        EXPECT_EQ(packets.last().string("quotemsgcontent"), "早");
        EXPECT_THAT(chat.messages(other, toUser(me)), SizeIs(2));
    }
}

TEST_F(Sending, ATextSentBeforeTheFirstPageStartsOutFailed) {
    const Id other = chat.addFriend(me, "苏晴");
    app.restart();
    chat.say(other, toUser(me), "在吗");
    app.start();
    app->openChat(app.chatWith(toUser(other)));
    app->setIosChatPageVisible(*app->activeChat(), app->activeChatGeneration(), true);
    EXPECT_TRUE(app->sendText("在"));
    EXPECT_EQ(app->error(), "消息正在加载中，请等待加载完毕");
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("在吗", "在"));
    EXPECT_TRUE(messageSendFailed(last()));
    EXPECT_EQ(app->error(), std::nullopt);
    EXPECT_THAT(chat.gateway.received(me, Command::SendToPeer), IsEmpty());
}

TEST_F(Sending, AFirstPageThatNeverComesBlocksOnlyUntilItsTimeOut) {
    chat.gateway.ignored = {Command::AskPeerHistory};
    app.open(toUser(chat.addFriend(me, "苏晴")));
    ASSERT_TRUE(messageSendFailed(app.say("在吗")));
    clock.advance(8s);
    app->retryMessage(last());
    app.roundTrip();
    EXPECT_TRUE(last().mid());
}

TEST_F(Sending, ARefusedTextGivesWayToATipThatIsNeverStored) {
    chat.state.mailbox(peer).friends.erase(me);
    app.say("还在吗");
    app.say("喂");
    EXPECT_THAT(app.texts(), ElementsAre("早", "你还不是他(她)好友 发送好友验证"));
    EXPECT_EQ(app->error(), std::nullopt);
    const KivChat open = *app->activeChat();
    app.close();
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(open, text(me))), SizeIs(1));
}

TEST_F(Sending, AFailedUploadIsRetriedWhileItsFileExists) {
    const QString path = newFile("周报.txt", "内容");
    standin::Script& refusal = server.script("*").reply(Reply::fail("空间不足")).always();
    EXPECT_FALSE(await(app->sendFile(path, "周报.txt")));
    refusal.cancel();
    EXPECT_EQ(app->error(), "空间不足");
    ASSERT_TRUE(messageSendFailed(last()));

    QFile::remove(path);
    app->retryMessage(last());
    EXPECT_EQ(app->error(), "本地文件已失效，请重新选择后发送");

    // Sent again after an answer, it goes last.
    const QString clientId = last().localId();
    chat.say(peer, toUser(me), "收到");
    waitUntil([&] { return last().text() == "收到"; });
    newFile("周报.txt", "内容");
    app->retryMessage(app->messages()[1]);
    EXPECT_EQ(last().localId(), clientId);
    waitUntil([&] { return last().mid().has_value(); });
    EXPECT_THAT(app->messages(), SizeIs(3));
    EXPECT_EQ(chat.messages(peer, toUser(me)).last().clientId, clientId);
}

// Also when the server has started the conversation's history over meanwhile: that withdraws its own messages, not
// what the user has under way.
// The server made the file's message, but the reply to the upload and the echo were lost, and the peer wrote more
// than a page since. The server is asked before the file goes again: its copy settles the file where the server
// ranks it, and nothing is uploaded twice.
TEST_F(Sending, AnUploadWhoseReplyWasLostIsNotUploadedAgain) {
    const QString path = newFile("周报.txt", "内容");
    standin::Socket& socket = chat.socketOf(me);
    socket.hold();
    standin::Script& lost = server.script("/chat/file.tio_x").cutReply().always();
    EXPECT_FALSE(await(app->sendFile(path, "周报.txt")));
    lost.cancel();
    const qsizetype uploads = server.count("/chat/file.tio_x");
    ASSERT_TRUE(messageSendFailed(last()));
    chat.sayMany(peer, toUser(me), 25);

    app->retryMessage(last());
    EXPECT_EQ(awaitedText(last()), "正在向服务器确认是否已发出");
    app.cutSocket();
    app.waitUntilConnected();
    app.roundTrip();
    clock.advance(1s);
    app.roundTrip();
    EXPECT_EQ(server.count("/chat/file.tio_x"), uploads);
    EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
    // Older pages bring "早".
    EXPECT_EQ(app.texts().mid(1), numbered(1, 25));
    EXPECT_EQ(app->messages()[0].contentType(), ContentType::kFile);
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "消息 25");
}

TEST_F(Sending, AnUploadThatFailsAfterTheUserLeftIsFoundOnReturn) {
    int failed = 0;
    for (const bool startedOver : {false, true}) {
        SCOPED_TRACE(startedOver ? "the history started over" : "left only");
        standin::Script& refusal = server.script("/chat/file.tio_x").reply(Reply::fail("空间不足")).holdRequest();
        const Task<bool> sent = app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
        waitUntil([&] { return refusal.waiting() == 1; });
        app->closeChat(*app->activeChat());
        if (startedOver) {
            chat.raiseEpoch(me, toUser(peer));
            app.open(toUser(peer));
            app.close();
        }
        refusal.release();
        EXPECT_FALSE(await(sent));
        refusal.cancel();
        app.open(toUser(peer));
        EXPECT_EQ(last().contentType(), ContentType::kFile);
        EXPECT_EQ(std::ranges::count_if(app->messages(), messageSendFailed), ++failed);
    }
}

TEST_F(Sending, TheEndOfAnUploadLeavesTheServersCopyAlone) {
    standin::Script& slow = server.script("/chat/file.tio_x").hold();
    const Task<bool> sent = app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
    waitUntil([&] { return last().mid().has_value(); });
    ASSERT_EQ(slow.waiting(), 1);
    slow.release();
    EXPECT_TRUE(await(sent));
    receive(16, {{"msg", "内容有点长"}});
    EXPECT_EQ(last().contentType(), ContentType::kFile);
}

TEST_F(Sending, AnUploadWhoseEchoIsGoneDoesNotComeBackAsFailed) {
    server.script("*").reply(Reply::fail("网关超时")).always();
    const Task<bool> sent = app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
    receive(603, {{"chatlinkid", last().chatlinkid()}, {"mid", 9'000'000}, {"uid", me}, {"ct", ContentType::kFile}});
    EXPECT_FALSE(await(sent));
    ASSERT_THAT(app->messages(), SizeIs(2));
    EXPECT_FALSE(messageSendFailed(last()));
}

TEST_F(Sending, OfTheTextsUnderWayWhenTheUserLeavesOnlyTheLostOneFails) {
    const KivChat open = *app->activeChat();
    chat.gateway.ignored = {Command::SendToPeer};
    app.say("丢了");
    chat.gateway.ignored.clear();
    app->sendText("到了");
    app->closeChat(open);
    deliverBatch();
    clock.advance(15s);

    app->openChat(open);
    settle();
    ASSERT_THAT(app.texts(), ElementsAre("早", "到了", "丢了"));
    EXPECT_EQ(lastError(), "消息发送超时，请检查网络后点击重试");
}

// The echo of a text is lost with the socket after the user has left its conversation; the server's copy comes back by
// the history page of the next opening, and the user acts on it before the text's time-out.
TEST_F(Sending, ATextWhoseCopyCameByAHistoryPageIsNeverBroughtBackAsFailed) {
    for (const Step step : {Step::deleted, Step::recalled, Step::edited}) {
        for (const bool leaves : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "step " << int(step) << (leaves ? ", left" : ", stayed"));
            const Id other = chat.addFriend(me, "苏晴");
            app.open(toUser(other));
            const QString clientId = sendAndLeaveBeforeTheEcho(chat.socketOf(me));
            app.cutSocket();
            app.waitUntilConnected();
            app.open(toUser(other));
            ASSERT_TRUE(last().localId() == clientId && last().mid());

            take(step, other);
            if (leaves) {
                app.close();
            }
            clock.advance(15s);
            settle();
            if (leaves) {
                app.open(toUser(other));
            }
            qsizetype copies = 0;
            for (const KivMessage& message : app->messages()) {
                EXPECT_FALSE(messageSendFailed(message)) << message.text().toStdString();
                copies += message.localId() == clientId ? 1 : 0;
            }
            EXPECT_EQ(copies, step == Step::deleted ? 0 : 1);
        }
    }
}

// As above, but the user deletes the server's copy in a second window before this one has seen it. Nothing that reaches
// this window ties the delete to the text: the echo was lost with the socket, the delete names only the server's id,
// and the history no longer holds the copy. So the text cannot be told from one that never arrived, and is kept,
// failed, for the user to send again; the deleted copy itself never comes back.
TEST_F(Sending, ATextDeletedInAnotherWindowBeforeThisOneSawItsCopyIsKeptAsFailed) {
    for (const bool deletedWhileAway : {true, false}) {
        SCOPED_TRACE(deletedWhileAway ? "deleted while this window was away" : "deleted once it was back");
        const Id other = chat.addFriend(me, "苏晴");
        ChatDevice second{server, clock, me};
        second.start();
        app.open(toUser(other));
        standin::Socket& mine = *chat.connections.socketsOf(me).first();
        const QString clientId = sendAndLeaveBeforeTheEcho(mine);
        mine.cut();
        waitUntil([&] { return app->connectionStatus() != ConnectionStatus::connected; });

        second.open(toUser(other));
        const KivMessage copy = second->messages().last();
        ASSERT_TRUE(copy.localId() == clientId && copy.mid());
        if (deletedWhileAway) {
            await(second->deleteMessages({copy}));
        }
        app.waitUntilConnected();
        if (!deletedWhileAway) {
            await(second->deleteMessages({copy}));
            app.roundTrip();
        }
        clock.advance(15s);
        settle();
        app.open(toUser(other));
        ASSERT_THAT(app->messages(), SizeIs(1));
        EXPECT_EQ(last().localId(), clientId);
        EXPECT_EQ(last().mid(), std::nullopt);
        EXPECT_TRUE(messageSendFailed(last()));
    }
}

// The store took a text while it was under way and then filled up, so its echo settled the text on screen alone, and
// the store still holds the unsent row. Once the server's copy is gone or no longer on the page shown, nothing on a
// page settles that row: the text stays delivered, and the row never comes back, while the disk is full or after.
TEST_F(Sending, ATextSettledOnAFullDiskNeverComesBackUnsent) {
    SqliteDisk disk;
    for (const Step step : {Step::deleted, Step::recalled, Step::pagedAway}) {
        SCOPED_TRACE(::testing::Message() << "step " << int(step));
        const Id other = chat.addFriend(me, "苏晴");
        restartOverAStore(testPath("settled-on-a-full-disk.db"), toUser(other));
        standin::Socket& mine = chat.socketOf(me);
        mine.hold();
        ASSERT_TRUE(app->sendText("到了"));
        const QString clientId = last().localId();
        settle();
        disk.failWrites(ENOSPC);
        mine.release();
        waitUntil([&] { return last().mid().has_value(); });
        ASSERT_EQ(last().localId(), clientId);

        take(step, other);
        const auto expectNoUnsentRow = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const KivMessage& message : app->messages()) {
                EXPECT_FALSE(!message.mid() && message.localId() == clientId) << message.text().toStdString();
                EXPECT_FALSE(messageSendFailed(message)) << message.text().toStdString();
            }
        };
        app.close();
        app.open(toUser(other));
        expectNoUnsentRow("back while the disk is full");
        disk.failWrites(0);
        clock.advance(1min);
        settle();
        app.close();
        app.open(toUser(other));
        expectNoUnsentRow("back once there is room");
        restartAndOpen(toUser(other));
        expectNoUnsentRow("after a restart");
        app.close();
    }
}

// The disk is full from the moment a text shows until after its time-out, so the store never took it. Whatever
// follows, it is written once there is room, and found once, failed, for the user to send again.
TEST_F(Sending, ATextThatFailedOnAFullDiskIsWrittenOnceThereIsRoom) {
    enum class Way { leftAndBack, leftAndBackStillFull, endedAtOnce, writesWorkAgainWhileOpen, roomBackWhileIdle };
    for (const Way way : {Way::leftAndBack, Way::leftAndBackStillFull, Way::endedAtOnce, Way::writesWorkAgainWhileOpen,
                          Way::roomBackWhileIdle}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "早");
        std::optional<FailingWrites> full;
        restartOnAFullDisk(full, toUser(other));
        letALostTextTimeOut("别丢");
        ASSERT_EQ(lastError(), "消息发送超时，请检查网络后点击重试");

        switch (way) {
        case Way::leftAndBack:
            full.reset();
            app.close();
            app.open(toUser(other));
            EXPECT_THAT(app.texts(), ElementsAre("早", "别丢"));
            break;
        case Way::leftAndBackStillFull:
            // Back before the store has answered the write that leaving asked for.
            app->closeChat(*app->activeChat());
            app.open(toUser(other));
            EXPECT_THAT(app.texts(), ElementsAre("早", "别丢"));
            full.reset();
            break;
        case Way::endedAtOnce:
            full.reset();
            break;
        case Way::writesWorkAgainWhileOpen:
            full.reset();
            // Any write that the store takes, here one for another conversation, shows that there is room again.
            chat.say(peer, toUser(me), "在吗");
            deliverBatch();
            EXPECT_THAT(stored(toUser(other)), ElementsAre("早", "别丢 (failed)"));
            break;
        case Way::roomBackWhileIdle:
            // Nothing else is written, and a kill would find only what the store holds.
            full.reset();
            clock.advance(1min);
            settle();
            EXPECT_THAT(stored(toUser(other)), ElementsAre("早", "别丢 (failed)"));
            break;
        }
        EXPECT_THAT(textsAfterARestart(toUser(other)), ElementsAre("早", "别丢"));
        EXPECT_TRUE(messageSendFailed(last()));
    }
}

// A start on a full disk may find the store unreadable, so the conversation shows only the server's page. Once there is
// room, writing that list must not take the failed text that it never read, which shows again on the next open.
TEST_F(Sending, AFailedTextThatAStartOnAFullDiskCouldNotReadIsKept) {
    SqliteDisk disk;
    const QString database = testPath("unreadable.db");
    const Id other = aFriendWhoSaidMorningOverAStore(database);
    letALostTextTimeOut("别丢");
    ASSERT_THAT(stored(toUser(other)), ElementsAre("早", "别丢 (failed)"));

    std::optional<FullDisk> full(std::in_place, disk);
    restartOverAStore(database, toUser(other));
    EXPECT_THAT(app.texts(), ElementsAre("早"));
    full.reset();
    chat.say(other, toUser(me), "在吗");
    deliverBatch();
    EXPECT_THAT(app.texts(), ElementsAre("早", "别丢", "在吗"));
    app.close();
    settle();
    EXPECT_THAT(stored(toUser(other)), ElementsAre("早", "在吗", "别丢 (failed)"));
    app.open(toUser(other));
    EXPECT_THAT(app.texts(), ElementsAre("早", "别丢", "在吗"));
}

// The list that the full disk refused is written again once there is room, and an upload that failed after the user
// left has its place in it.
TEST_F(Sending, AnUploadThatFailsOnceThereIsRoomAgainIsFoundOnReturn) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(other, toUser(me), "早");
    std::optional<FailingWrites> full;
    restartOnAFullDisk(full, toUser(other));
    standin::Script& refusal = server.script("/chat/file.tio_x").reply(Reply::fail("空间不足")).holdRequest();
    const Task<bool> sent = app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
    waitUntil([&] { return refusal.waiting() == 1; });
    app.open(toUser(peer));
    full.reset();
    refusal.release();
    EXPECT_FALSE(await(sent));
    refusal.cancel();
    settle();
    app.open(toUser(other));
    ASSERT_THAT(app->messages(), SizeIs(2));
    EXPECT_EQ(last().contentType(), ContentType::kFile);
    EXPECT_TRUE(messageSendFailed(last()));
}

// The store took the conversation's list while the upload was still under way, which it does not keep, and the disk
// is full when the upload fails after the user left. The failed file is the store's only copy of what the user sent,
// so it is written once there is room, and found on return, as when the user is back while the disk is still full.
TEST_F(Sending, AnUploadThatFailsOnAFullDiskAfterTheUserLeftIsKept) {
    SqliteDisk disk;
    enum class Way { backWhileFull, roomBackWhileIdle, endedAtOnce };
    for (const Way way : {Way::backWhileFull, Way::roomBackWhileIdle, Way::endedAtOnce}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "早");
        restartOverAStore(testPath("upload-on-a-full-disk.db"), toUser(other));
        standin::Script& refusal = server.script("/chat/file.tio_x").reply(Reply::fail("空间不足")).holdRequest();
        const Task<bool> sent = app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
        waitUntil([&] { return refusal.waiting() == 1; });
        app.open(toUser(peer));
        settle();
        disk.failWrites(ENOSPC);
        refusal.release();
        EXPECT_FALSE(await(sent));
        refusal.cancel();
        settle();

        const auto expectTheFailedFile = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_THAT(app.texts(), ElementsAre("早", ::testing::_));
            EXPECT_EQ(last().contentType(), ContentType::kFile);
            EXPECT_TRUE(messageSendFailed(last()));
        };
        switch (way) {
        case Way::backWhileFull:
            app.open(toUser(other));
            expectTheFailedFile("back while the disk is full");
            disk.failWrites(0);
            app.close();
            break;
        case Way::roomBackWhileIdle: {
            // Nothing else is written, and a kill would find only what the store holds.
            disk.failWrites(0);
            clock.advance(1min);
            settle();
            const QStringList kept = stored(toUser(other));
            EXPECT_EQ(kept.filter(u" (failed)").size(), 1) << kept.join(u" | ").toStdString();
            break;
        }
        case Way::endedAtOnce:
            disk.failWrites(0);
            break;
        }
        restartAndOpen(toUser(other));
        expectTheFailedFile("after a restart");
    }
}

// The user deletes a conversation with its history while something of the user's is still under way in it: a text that
// the server lost waits for its time-out, or an upload for its answer, which then fails.
TEST_F(Sending, WhatIsUnderWayInAClearedConversationNeverComesBack) {
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "an upload" : "a text");
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "在吗");
        app.open(toUser(other));
        standin::Script* held = nullptr;
        std::optional<Task<bool>> sent;
        if (upload) {
            held = &server.script("/chat/file.tio_x").reply(Reply::fail("空间不足")).holdRequest();
            sent = app->sendFile(newFile("周报.txt", "内容"), "周报.txt");
            waitUntil([&] { return held->waiting() == 1; });
        } else {
            chat.gateway.ignored = {Command::SendToPeer};
            ASSERT_TRUE(app->sendText("别丢"));
            app.roundTrip();
        }
        app.open(toUser(peer));
        await(app->deleteChatSession(app.chatWith(toUser(other)), true));
        if (held != nullptr) {
            held->release();
            EXPECT_FALSE(await(*sent));
            held->cancel();
        }
        clock.advance(15s);
        settle();
        EXPECT_THAT(stored(toUser(other)), IsEmpty());
        app.open(toUser(other));
        EXPECT_THAT(app.texts(), IsEmpty());
    }
}

// The echo of a text that the user typed before deleting the conversation with its history arrives only after the
// delete. The server cleared it with the rest, and so does the client: neither the view, the store, the list nor the
// next start shows it. A peer's message that arrives after the delete shows, even where the server's clock, running
// behind, stamps it no later than the moment of the delete.
TEST_F(Sending, WhatArrivesAfterAClearOfWhatTheServerClearedStaysCleared) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(other, toUser(me), "在吗");
    app.open(toUser(other));
    standin::Socket& socket = chat.socketOf(me);
    sendAndLeaveBeforeTheEcho(socket);
    await(app->deleteChatSession(app.chatWith(toUser(other)), true));
    socket.release();
    app.roundTrip();
    settle();
    EXPECT_THAT(stored(toUser(other)), IsEmpty());
    const QString link = app.chatWith(toUser(other)).chatlinkid();
    EXPECT_TRUE(
        std::ranges::none_of(app->chats(), [&link](const KivChat& entry) { return entry.chatlinkid() == link; }));
    app.open(toUser(other));
    EXPECT_THAT(app.texts(), IsEmpty());
    app.close();
    EXPECT_THAT(textsAfterARestart(toUser(other)), IsEmpty());

    app.close();
    await(app->deleteChatSession(app.chatWith(toUser(other)), true));
    chat.say(other, toUser(me), "新的");
    app.roundTrip();
    settle();
    EXPECT_THAT(stored(toUser(other)), ElementsAre("新的"));
    app.open(toUser(other));
    EXPECT_THAT(app.texts(), ElementsAre("新的"));
}

// The user deletes a conversation with its history here, then writes in it from another device whose clock runs
// behind, so the text's id tells a time before the delete. It was typed after the delete, and the server keeps it: the
// list, the store and the conversation show it here too.
TEST_F(Sending, AnOwnTextFromAnotherDeviceAfterAClearShowsThoughItsClockRunsBehind) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(other, toUser(me), "在吗");
    ChatDevice second{server, clock, me};
    second.start();
    app.open(toUser(other));
    app.close();
    await(app->deleteChatSession(app.chatWith(toUser(other)), true));

    clock.setNow(clock.now() - 2min);
    second.open(toUser(other));
    ASSERT_TRUE(second->sendText("我换了台电脑"));
    waitUntil([&] { return second->messages().last().mid().has_value(); });
    app.roundTrip();
    settle();
    EXPECT_THAT(stored(toUser(other)), ElementsAre("我换了台电脑"));
    const QString link = chat.linkId(me, toUser(other));
    EXPECT_TRUE(
        std::ranges::any_of(app->chats(), [&link](const KivChat& entry) { return entry.chatlinkid() == link; }));
    app.open(toUser(other));
    EXPECT_THAT(app.texts(), ElementsAre("我换了台电脑"));
}

// The clock of this device steps back after the user deleted a conversation with its history, so a text typed here
// afterwards bears an earlier time than the delete. It is still no late arrival: it is delivered and shows.
TEST_F(Sending, ATextTypedAfterAClearShowsThoughTheClockSteppedBack) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(other, toUser(me), "在吗");
    app.open(toUser(other));
    app.close();
    await(app->deleteChatSession(app.chatWith(toUser(other)), true));

    clock.advance(1s);
    clock.setNow(clock.now() - 2min);
    app.open(toUser(other));
    ASSERT_TRUE(app->sendText("又回来了"));
    app.roundTrip();
    settle();
    ASSERT_FALSE(app->messages().isEmpty());
    EXPECT_TRUE(last().mid().has_value());
    EXPECT_THAT(stored(toUser(other)), ElementsAre("又回来了"));
}

// The user deletes a conversation with its history while the disk is full, so the store still holds its rows. They
// never come back: not on return while the disk is still full, nor once there is room, whenever the client ends.
TEST_F(Sending, AHistoryClearedOnAFullDiskStaysCleared) {
    enum class Way { backWhileFull, roomBackWhileIdle, endedAtOnce };
    for (const Way way : {Way::backWhileFull, Way::roomBackWhileIdle, Way::endedAtOnce}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "早");
        std::optional<FailingWrites> full;
        restartOnAFullDisk(full, toUser(other));
        ASSERT_THAT(app.texts(), ElementsAre("早"));
        app.open(toUser(peer));
        const Task<> deleted = app->deleteChatSession(app.chatWith(toUser(other)), true);
        waitUntil([&] { return deleted.isDone(); });
        // The server has deleted it, so the delete is done; the store's refusal is told as any refused write.
        EXPECT_NO_THROW(deleted.result());

        switch (way) {
        case Way::backWhileFull:
            app.open(toUser(other));
            EXPECT_THAT(app.texts(), IsEmpty());
            app.close();
            full.reset();
            break;
        case Way::roomBackWhileIdle:
            full.reset();
            clock.advance(1min);
            settle();
            EXPECT_THAT(stored(toUser(other)), IsEmpty());
            break;
        case Way::endedAtOnce:
            full.reset();
            break;
        }
        EXPECT_THAT(textsAfterARestart(toUser(other)), IsEmpty());
    }
}

// The user deletes the one failed text of a conversation while the disk is full, so the store still holds its row and
// no list is left to be written in its place. The text never comes back to be sent: not on return while the disk is
// full, nor once there is room, nor after a restart.
TEST_F(Sending, AFailedTextDeletedOnAFullDiskStaysDeleted) {
    SqliteDisk disk;
    const Id other = chat.addFriend(me, "苏晴");
    restartOverAStore(testPath("deleted.db"), toUser(other));
    letALostTextTimeOut("别发了");
    ASSERT_THAT(stored(toUser(other)), ElementsAre("别发了 (failed)"));

    std::optional<FullDisk> full(std::in_place, disk);
    await(app->deleteMessages({last()}));
    EXPECT_THAT(app.texts(), IsEmpty());
    settle();
    app.close();
    app.open(toUser(other));
    EXPECT_THAT(app.texts(), IsEmpty());
    full.reset();
    clock.advance(1min);
    settle();
    EXPECT_THAT(stored(toUser(other)), IsEmpty());
    EXPECT_THAT(textsAfterARestart(toUser(other)), IsEmpty());
}

// A failed text that the store holds is deleted with the history on a full disk. Room comes back as the user returns
// to the conversation: the write of the list that the user leaves, which the disk refused before, takes it and has the
// clear done again while the stored rows are being read. What that read found is the cleared history.
TEST_F(Sending, AFailedTextClearedOnAFullDiskStaysClearedWhenRoomComesBackOnReturn) {
    SqliteDisk disk;
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(other, toUser(me), "早");
    restartOverAStore(testPath("cleared.db"), toUser(other));
    letALostTextTimeOut("别丢");
    ASSERT_THAT(stored(toUser(other)), ElementsAre("早", "别丢 (failed)"));
    app.open(toUser(peer));

    std::optional<FullDisk> full(std::in_place, disk);
    chat.say(peer, toUser(me), "嗨");
    app.roundTrip();
    await(app->deleteChatSession(app.chatWith(toUser(other)), true));
    full.reset();
    app.open(toUser(other));
    EXPECT_THAT(app.texts(), IsEmpty());
    app.close();
    settle();
    EXPECT_THAT(stored(toUser(other)), IsEmpty());
}

// A recall that names the client id of a text still under way, from another window of the user, ends its sending: the
// text is a recall notice from then on, which neither the store nor the next start offers to be sent again. Only the
// server's copy keeps the notice after a restart: where the server has none, nothing stays to be recalled.
TEST_F(Sending, ARecalledTextUnderWayIsNeverStoredToBeSentAgain) {
    enum class Way { whileOpen, afterTheUserLeft, takenWithTheEchoHeld };
    for (const Way way : {Way::whileOpen, Way::afterTheUserLeft, Way::takenWithTheEchoHeld}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "在吗");
        app.open(toUser(other));
        if (way == Way::takenWithTheEchoHeld) {
            chat.socketOf(me).hold();
        } else {
            chat.gateway.ignored = {Command::SendToPeer};
        }
        sendUntilTheServerHasIt("别丢");
        const KivMessage echo = last();
        if (way == Way::afterTheUserLeft) {
            app.open(toUser(peer));
        }
        if (way == Way::takenWithTheEchoHeld) {
            chat.recall(me, toUser(other), chat.messages(me, toUser(other)).last().mid);
        }
        receive(700, {{"oper", 9}, {"chatlinkid", echo.chatlinkid()}, {"mids", echo.localId()}});
        if (way != Way::afterTheUserLeft) {
            // The notice that any recalled message leaves, not a text under way.
            EXPECT_THAT(app.texts(), ElementsAre("在吗", "消息已撤回"));
            EXPECT_TRUE(last().recalled());
            EXPECT_FALSE(last().sending());
        }
        clock.advance(15s);
        settle();
        EXPECT_THAT(stored(toUser(other)).filter("(failed)"), IsEmpty());
        if (way != Way::afterTheUserLeft) {
            EXPECT_FALSE(messageSendFailed(last()));
        }

        chat.gateway.ignored.clear();
        restartAndOpen(toUser(other));
        if (way == Way::takenWithTheEchoHeld) {
            // Once, from the server's copy, which names the text's client id.
            EXPECT_THAT(app.texts(), ElementsAre("在吗", "消息已撤回"));
        }
        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        for (const KivMessage& message : app->messages()) {
            EXPECT_FALSE(messageSendFailed(message)) << message.text().toStdString();
            app->retryMessage(message);
        }
        app.roundTrip();
        EXPECT_EQ(chat.gateway.received(me, Command::SendToPeer).size(), sent)
            << "the recall notice went out as a text";
    }
}

// The server took a text and then recalled it from the user's other device, but the echo and the recall were both lost
// with the socket, so here the text failed at its time-out. The history's recalled copy still names its client id.
// With enough written after it, the recalled copy is no longer on the newest page, and only the check that pages
// forward from the text finds it.
TEST_F(Sending, ATextRecalledWhileItsEchoWasLostIsSettledByTheRecalledCopy) {
    for (const auto& [noticesShown, writtenAfter] : {std::pair{true, 0}, {false, 0}, {true, 25}, {false, 25}}) {
        SCOPED_TRACE(::testing::Message() << (noticesShown ? "recall notices shown" : "recall notices hidden") << ", "
                                          << writtenAfter << " written after");
        config.turn("isOpenBackMsgNotify", noticesShown);
        const Id other = chat.addFriend(me, "苏晴");
        chat.say(other, toUser(me), "在吗");
        restartAndOpen(toUser(other));
        standin::Socket& mine = chat.socketOf(me);
        const QString clientId = sendAndLeaveBeforeTheEcho(mine);
        chat.recall(me, toUser(other), chat.messages(me, toUser(other)).last().mid);
        mine.cut();
        app.waitUntilConnected();
        clock.advance(15s);
        settle();
        QStringList shown = noticesShown ? QStringList{"在吗", "消息已撤回"} : QStringList{"在吗"};
        for (int i = 0; i < writtenAfter; ++i) {
            chat.say(other, toUser(me), u"后来%1"_s.arg(i));
            shown.append(u"后来%1"_s.arg(i));
        }

        app.restart();
        app.start();
        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        app.open(toUser(other));
        app.roundTrip();
        if (writtenAfter == 0) {
            EXPECT_EQ(app.texts(), shown);
        }
        const QList<KivMessage> reopened = app->messages();
        for (const KivMessage& message : reopened) {
            EXPECT_FALSE(messageSendFailed(message)) << message.text().toStdString();
            app->retryMessage(message);
        }
        app.roundTrip();
        EXPECT_EQ(chat.gateway.received(me, Command::SendToPeer).size(), sent) << "the recalled text went out again";
        EXPECT_THAT(stored(toUser(other)).filter("(failed)"), IsEmpty());
        app.close();
    }
}

TEST_F(Sending, ADeletedFailedTextStaysDeletedThoughItWasTheOnlyMessage) {
    const Id other = chat.addFriend(me, "苏晴");
    app.open(toUser(other));
    letALostTextTimeOut("在吗");
    await(app->deleteMessages({last()}));
    app.close();
    app.open(toUser(other));
    EXPECT_THAT(app->messages(), IsEmpty());
}

TEST_F(Sending, ARefusedTextLeavesNothingToHappenAtItsTimeOut) {
    chat.gateway.ignored = {Command::SendToPeer};
    const Duration timeOut = clock.elapsed() + 15s;
    app.say("这条发不出去");
    ASSERT_TRUE(clock.isDueAt(timeOut));
    receive(701, {{"code", 20004}, {"msg", "内容不合规"}});
    EXPECT_EQ(app.texts().last(), "内容不合规");
    EXPECT_FALSE(clock.isDueAt(timeOut));
}

TEST_F(Sending, ARecallOfTheLastMessageReachesTheSummaryPastATipAfterIt) {
    const Id mid = chat.say(peer, toUser(me), "说错了");
    app.roundTrip();
    receive(701, {{"msg", "服务器繁忙"}});
    ASSERT_EQ(app.texts().last(), "服务器繁忙");
    ASSERT_EQ(app.chatWith(toUser(peer)).lastMessage(), "说错了");

    chat.recall(peer, toUser(me), mid);
    app.roundTrip();
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "消息已撤回");
}

TEST_F(Sending, AnEditOfTheLastMessageReachesTheSummaryPastATipAfterIt) {
    const KivMessage own = app.say("周五交");
    receive(701, {{"msg", "服务器繁忙"}});
    ASSERT_EQ(app.texts().last(), "服务器繁忙");

    await(app->editTextMessage(own, "周五交方案"));
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "周五交方案");
}

/// A line that this client adds in the system's name belongs to the open chat alone.
struct LocalTipCase {
    const char* name;
    /// Makes the server add a tip; answers the tip's text.
    std::function<QString(class LocalTips&)> provoke;
};

void PrintTo(const LocalTipCase& test, std::ostream* out) {
    *out << test.name;
}

class LocalTips : public Sending, public ::testing::WithParamInterface<LocalTipCase> {
public:
    using Sending::app;
    using Sending::chat;
    using Sending::me;
    using Sending::peer;

    void receive(int command, std::initializer_list<Json::Entry> body) { Sending::receive(command, body); }

protected:
    [[nodiscard]] QString summary() const { return app.chatWith(toUser(peer)).lastMessage(); }
    [[nodiscard]] QString storedSnapshot() {
        const std::optional<ChatHomeSnapshot> snapshot =
            await(app->repository()->homeCache().cachedHomeSnapshot(text(me)));
        return snapshot ? snapshot->encode(text(me)) : QString();
    }
};

TEST_P(LocalTips, NeverBecomeTheSummary) {
    const QString tip = GetParam().provoke(*this);
    app.roundTrip();
    ASSERT_EQ(app.texts().last(), tip);
    EXPECT_EQ(summary(), "早");
    EXPECT_FALSE(storedSnapshot().contains(tip));

    app->retryActiveHistory();
    app.roundTrip();
    clock.advance(1s);
    app.roundTrip();
    EXPECT_EQ(summary(), "早");
    EXPECT_FALSE(storedSnapshot().contains(tip));
}

INSTANTIATE_TEST_SUITE_P(Sending, LocalTips,
                         ::testing::Values(LocalTipCase{"TheFriendReapplyTip",
                                                        [](LocalTips& test) {
                                                            test.chat.state.mailbox(test.peer).friends.erase(test.me);
                                                            test.app->sendText("还在吗");
                                                            return QString("你还不是他(她)好友 发送好友验证");
                                                        }},
                                           LocalTipCase{"ATipOfAnError",
                                                        [](LocalTips& test) {
                                                            test.receive(701, {{"msg", "服务器繁忙"}});
                                                            return QString("服务器繁忙");
                                                        }},
                                           LocalTipCase{"ATipOfARefusal",
                                                        [](LocalTips& test) {
                                                            test.chat.gateway.ignored = {Command::SendToPeer};
                                                            test.app.say("这条发不出去");
                                                            test.receive(701, {{"code", 20004}, {"msg", "内容不合规"}});
                                                            return QString("内容不合规");
                                                        }}),
                         [](const ::testing::TestParamInfo<LocalTipCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace quorvia::testing
