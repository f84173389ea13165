#include "features/chat/controller/controller_fixture.h"
#include "features/chat/data/cache/home_cache.h"
#include "features/chat/data/cache/message_cache.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "support/disk/sqlite_disk.h"

#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

namespace quorvia::testing {
namespace {

/// Keeps every other connection from writing to the device's store while it lasts. A write waits for it, within
/// the store's busy time-out, and so does a read of the same conversation that comes after the write.
class StoreWriteLock {
public:
    StoreWriteLock() {
        const QStringList stores = QDir(testPath({})).entryList({"messages-*.db"}, QDir::Files);
        EXPECT_EQ(stores.size(), 1);
        EXPECT_EQ(sqlite3_open(QFile::encodeName(testPath(stores.value(0))).constData(), &_database), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(_database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    StoreWriteLock(const StoreWriteLock&) = delete;
    StoreWriteLock& operator=(const StoreWriteLock&) = delete;
    ~StoreWriteLock() {
        sqlite3_exec(_database, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_database);
    }

private:
    sqlite3* _database = nullptr;
};

class History : public ControllerTest {
protected:
    /// The client is off while the peer writes 50 more than the 10 stored, so that the newest page no longer joins the
    /// stored rows, and starts again in the peer's conversation on a disk that is full until `full` is reset, so that
    /// those rows cannot be dropped.
    void strandTheStoredRowsOnAFullDisk(const QString& database, std::optional<FailingWrites>& full) {
        app.close();
        app.restartWithDatabase(database);
        waitUntil([this] { return !chat.isOnline(me); });
        for (const QString& line : numbered(11, 60)) {
            chat.say(peer, toUser(me), line);
        }
        full.emplace(ENOSPC);
        restartOverAStore(database, toUser(peer));
    }

    /// Every text of the conversation with `target` after a restart, paged back to its start.
    QStringList everyTextAfterARestart(standin::chat::Target target) {
        restartAndOpen(target);
        loadEverythingOlder();
        return app.texts();
    }

    /// A new friend's two texts, and the user's "到了", which the server takes while its echo stays back until the
    /// client ends; the client is then off. Answers the friend, and how many texts the server had received before.
    std::pair<Id, qsizetype> endBeforeTheEchoOfATakenText() {
        const Id other = chat.addFriend(me, "苏晴");
        chat.sayMany(other, toUser(me), 2);
        app.start();
        app.open(toUser(other));
        chat.socketOf(me).hold();
        const qsizetype sent = chat.gateway.received(me, Command::SendToPeer).size();
        EXPECT_TRUE(app->sendText("到了"));
        waitUntil([&] { return chat.gateway.received(me, Command::SendToPeer).size() > sent; });
        app.restart();
        waitUntil([this] { return !chat.isOnline(me); });
        return {other, sent};
    }

    /// Opens the conversation with the peer again while `lock` keeps the store's rows back: they are read after the
    /// write that this answers, and so after the server's page, which shows meanwhile.
    Task<> reopenWhileTheStoredRowsWait(std::optional<StoreWriteLock>& lock) {
        const KivChat stored = app.chatWith(toUser(peer));
        MessageCache& cache = app->repository()->messageCache();
        lock.emplace();
        Task<> write = cache.cacheSyncState(stored, await(cache.cachedSyncState(stored, text(me))), text(me));
        app->openChat(stored);
        setVisible(true);
        waitUntil([&] { return app.texts() == numbered(1, 2); });
        return write;
    }

    void loadEverythingOlder() {
        while (app->canLoadOlderMessages()) {
            app->loadOlderMessages();
            waitUntil([this] { return !app->loadingOlderMessages(); });
        }
    }

    /// Every stored text of the conversation, oldest first.
    QStringList storedTexts(standin::chat::Target target) {
        MessageCache& cache = app->repository()->messageCache();
        const KivChat conversation = app.chatWith(target);
        QList<KivMessage> stored = await(cache.cachedMessages(conversation, text(me)));
        for (QList<KivMessage> page = stored; !page.isEmpty();) {
            page = await(cache.cachedOlderMessages(conversation, stored.first(), text(me)));
            stored = page + stored;
        }
        QStringList texts;
        for (const KivMessage& message : stored) {
            texts.append(message.text());
        }
        return texts;
    }

    void setVisible(bool visible) {
        app->setIosChatPageVisible(*app->activeChat(), app->activeChatGeneration(), visible);
    }

    /// The server has them, but sends no live packet.
    void arriveUnannounced(const QStringList& lines) {
        standin::chat::Thread& thread = chat.state.thread(me, toUser(peer));
        for (const QString& line : lines) {
            const Id mid = chat.state.nextId();
            thread.messages[mid] = {.mid = mid, .sender = peer, .content = line, .time = chat.state.now()};
        }
        chat.state.touch(me);
    }

    /// The peer's two texts, and the user's "没发出", which failed, in a conversation that is then left.
    void leaveATextThatFailed() {
        chat.sayMany(peer, toUser(me), 2);
        app.start();
        app.open(toUser(peer));
        chat.gateway.ignored = {Command::SendToPeer};
        app.say("没发出");
        clock.advance(15s);
        ASSERT_TRUE(messageSendFailed(app->messages().last()));
        app.close();
    }

    void goOfflineWhile(const std::function<void()>& happens) {
        app.restart();
        waitUntil([this] { return !chat.isOnline(me); });
        happens();
        app.start();
    }

    /// Sends "到了" with the socket held, so that its echo stays back, and ends the client once the server has the
    /// packet, which it takes unless it is to lose it. `other` then writes "消息 3" to "消息 62" while the client is
    /// off. Answers the text's client id.
    QString sendAndEndBeforeTheEcho(standin::chat::Target target, Id other, bool lost = false) {
        const standin::chat::Target toOwner = target.isGroup ? target : toUser(me);
        const Command command = target.isGroup ? Command::SendToGroup : Command::SendToPeer;
        chat.sayMany(other, toOwner, 2);
        app.start();
        app.open(target);
        chat.socketOf(me).hold();
        if (lost) {
            chat.gateway.ignored = {command};
        }
        const qsizetype sent = chat.gateway.received(me, command).size();
        EXPECT_TRUE(app->sendText("到了"));
        const QString clientId = app->messages().last().localId();
        waitUntil([&] { return chat.gateway.received(me, command).size() > sent; });
        app.restart();
        chat.gateway.ignored.clear();
        waitUntil([this] { return !chat.isOnline(me); });
        for (const QString& line : numbered(3, 62)) {
            chat.say(other, toOwner, line);
        }
        return clientId;
    }

    /// The stored row of the user's text, if there is one, as the next opening would read it.
    std::optional<KivMessage> storedRow(standin::chat::Target target, const QString& clientId) {
        for (const KivMessage& message :
             await(app->repository()->messageCache().cachedMessages(app.chatWith(target), text(me)))) {
            if (message.localId() == clientId) {
                return message;
            }
        }
        return std::nullopt;
    }

    /// How often the user's window has entered a conversation, marked one read, asked for history or sent a text.
    QList<qsizetype> visitsAndSends() const {
        QList<qsizetype> counts;
        for (const Command command : {Command::EnterOrLeave, Command::MarkRead, Command::AskPeerHistory,
                                      Command::AskGroupHistory, Command::SendToPeer, Command::SendToGroup}) {
            counts.append(chat.gateway.received(me, command).size());
        }
        return counts;
    }

    /// When each stored conversation of the device was last read or written, by its key in the store.
    QMap<QString, qint64> accessTimes() const {
        QMap<QString, qint64> times;
        sqlite3* database = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(app.database()).constData(), &database), SQLITE_OK);
        sqlite3_stmt* rows = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(database, "SELECT chat_key, last_access_at FROM chat_sync_state", -1, &rows, nullptr),
            SQLITE_OK);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            times.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))),
                         sqlite3_column_int64(rows, 1));
        }
        sqlite3_finalize(rows);
        sqlite3_close(database);
        return times;
    }

    static QString searchPathFor(standin::chat::Target target) {
        return target.isGroup ? "/chat/searchGroupMessages.tio_x" : "/chat/searchP2PMessages.tio_x";
    }

    /// The peer's first ten texts are stored here; the next fifty arrive while the client is away.
    void storeTenThenMissFifty() {
        chat.sayMany(peer, toUser(me), 10);
        app.start();
        app.open(toUser(peer));
        goOfflineWhile([&] {
            for (const QString& line : numbered(11, 60)) {
                chat.say(peer, toUser(me), line);
            }
        });
    }
};

TEST_F(History, PagesBackWithoutGapsAndReopensFromTheStore) {
    chat.sayMany(peer, toUser(me), 75);
    app.start();
    app.open(toUser(peer));
    EXPECT_EQ(app.texts(), numbered(56, 75));
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), numbered(1, 75));
    app.close();

    app->openChat(app.chatWith(toUser(peer)));
    settle();
    EXPECT_EQ(app->historyState(), ChatHistoryViewState::cacheReady);
    EXPECT_EQ(app.texts(), numbered(46, 75));
    setVisible(true);
    app.roundTrip();
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), numbered(1, 75));
}

TEST_F(History, ShowsWhatArrivedOfflineBetweenTheStoredAndTheNewest) {
    storeTenThenMissFifty();
    app.open(toUser(peer));
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), numbered(1, 60));
}

TEST_F(History, AnOlderPageAskedForAtOnceNeverJumpsWhatArrivedOffline) {
    storeTenThenMissFifty();
    // The user scrolls up in the very turn in which the newest page shows.
    bool asked = false;
    const QMetaObject::Connection scrolling = QObject::connect(app.controller.get(), &ChatController::changed, [&] {
        if (!asked && !app->messages().isEmpty() && app.texts().first() == "消息 41" && app->canLoadOlderMessages()) {
            asked = true;
            app->loadOlderMessages();
        }
    });
    app.open(toUser(peer));
    waitUntil([&] { return asked && !app->loadingOlderMessages(); });
    QObject::disconnect(scrolling);
    EXPECT_EQ(app.texts().first(), "消息 21");
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), numbered(1, 60));
}

TEST_F(History, WhatArrivedOfflineIsFetchedThoughAFullDiskKeptWhatNoLongerJoinsOn) {
    const QString database = testPath("full-disk.db");
    chat.sayMany(peer, toUser(me), 10);
    restartOverAStore(database, toUser(peer));
    // Room comes back only after the newest page has shown.
    std::optional<FailingWrites> full;
    strandTheStoredRowsOnAFullDisk(database, full);
    ASSERT_EQ(app.texts(), numbered(41, 60));
    full.reset();
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), numbered(1, 60));

    EXPECT_EQ(everyTextAfterARestart(toUser(peer)), numbered(1, 60));
}

// The user deletes an older message and a newer one while the disk is full, so the store still holds their rows. The
// server has deleted them, so the delete is done, and they never show again: not from the store while the disk is
// still full, nor once there is room, whenever the client ends.
TEST_F(History, AMessageDeletedOnAFullDiskNeverComesBack) {
    SqliteDisk disk;
    enum class Way { storedPagesWhileFull, roomBackWhileIdle, endedAtOnce, startedOnAFullDisk };
    for (const Way way :
         {Way::storedPagesWhileFull, Way::roomBackWhileIdle, Way::endedAtOnce, Way::startedOnAFullDisk}) {
        SCOPED_TRACE(::testing::Message() << "way " << int(way));
        const Id other = chat.addFriend(me, "苏晴");
        chat.sayMany(other, toUser(me), 40);
        const QString database = testPath("full-disk.db");
        restartOverAStore(database, toUser(other));
        loadEverythingOlder();
        disk.failWrites(ENOSPC);
        if (way == Way::startedOnAFullDisk) {
            // As when the disk filled while the client was off.
            restartOverAStore(database, toUser(other));
            loadEverythingOlder();
        }
        ASSERT_EQ(app.texts(), numbered(1, 40));

        const Task<> deleted = app->deleteMessages({app->messages()[4], app->messages()[38]});
        waitUntil([&] { return deleted.isDone(); });
        // The store's refusal is told as any refused write.
        EXPECT_NO_THROW(deleted.result());
        QStringList left = numbered(1, 40);
        left.removeAt(38);
        left.removeAt(4);
        EXPECT_EQ(app.texts(), left);

        switch (way) {
        case Way::storedPagesWhileFull: {
            // Offline, the conversation shows the store's newest page.
            standin::Script& refused =
                server.script("*").when([](const standin::Request& request) { return request.wantsWebSocket(); });
            refused.cut().always();
            app.cutSocket();
            app->openChat(app.chatWith(toUser(peer)));
            app->openChat(app.chatWith(toUser(other)));
            setVisible(true);
            settle();
            EXPECT_EQ(app.texts(), left.mid(left.size() - 19));
            refused.cancel();
            app.waitUntilConnected();
            disk.failWrites(0);
            break;
        }
        case Way::roomBackWhileIdle:
        case Way::startedOnAFullDisk:
            disk.failWrites(0);
            clock.advance(1min);
            settle();
            EXPECT_EQ(storedTexts(toUser(other)), left);
            break;
        case Way::endedAtOnce:
            disk.failWrites(0);
            break;
        }
        EXPECT_EQ(everyTextAfterARestart(toUser(other)), left);
    }
}

// What a full disk kept stranded in one conversation is no reason to pass over the store in another: with the server
// silent, the other's older pages still come from the store.
TEST_F(History, AnotherConversationStillPagesBackFromTheStoreThoughAFullDiskKeptStrandedRows) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.sayMany(other, toUser(me), 45);
    chat.sayMany(peer, toUser(me), 10);
    const QString database = testPath("full-disk.db");
    restartOverAStore(database, toUser(other));
    app->loadOlderMessages();
    waitUntil([this] { return !app->loadingOlderMessages(); });
    ASSERT_EQ(app.texts(), numbered(6, 45));
    app.open(toUser(peer));
    std::optional<FailingWrites> full;
    strandTheStoredRowsOnAFullDisk(database, full);
    ASSERT_EQ(app.texts(), numbered(41, 60));
    full.reset();

    chat.gateway.ignored = {Command::AskPeerHistory};
    app.open(toUser(other));
    ASSERT_EQ(app.texts(), numbered(16, 45));
    app->loadOlderMessages();
    waitUntil([this] { return !app->loadingOlderMessages(); });
    EXPECT_EQ(app.texts(), numbered(6, 45));
}

TEST_F(History, FollowsNewerPagesToTheEnd) {
    chat.say(peer, toUser(me), "消息 0");
    app.start();
    app.open(toUser(peer));
    setVisible(false);
    arriveUnannounced(numbered(1, 45));
    await(app->refresh());
    setVisible(true);
    waitUntil([&] { return app->messages().size() >= 46; });
    EXPECT_EQ(app.texts(), numbered(0, 45));
}

TEST_F(History, TimesOutIgnoresTheLateAnswerAndRecoversOnRetry) {
    chat.sayMany(peer, toUser(me), 2);
    app.start();
    chat.socketOf(me).hold();
    app->openChat(app.chatWith(toUser(peer)));
    setVisible(true);
    waitUntil([&] { return !chat.gateway.received(me, Command::AskPeerHistory).isEmpty(); });
    clock.advance(8s);
    EXPECT_EQ(app->historyState(), ChatHistoryViewState::error);
    EXPECT_EQ(app->historyError(), "消息加载超时，请重试");

    chat.socketOf(me).release();
    app.roundTrip();
    EXPECT_THAT(app->messages(), IsEmpty());
    app->retryActiveHistory();
    app.roundTrip();
    EXPECT_EQ(app.texts(), numbered(1, 2));
}

TEST_F(History, AChangedEpochDropsWhatWasStored) {
    const QList<Id> mids = chat.sayMany(peer, toUser(me), 25);
    app.start();
    app.open(toUser(peer));
    loadEverythingOlder();
    app.close();
    chat.state.thread(me, toUser(peer)).messages.erase(mids.first());
    chat.raiseEpoch(me, toUser(peer));
    app.open(toUser(peer));
    app.roundTrip();
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), numbered(2, 25));
}

TEST_F(History, AServerThatStartsOverKeepsWhatTheUserHasYetToSend) {
    leaveATextThatFailed();

    chat.raiseEpoch(me, toUser(peer));
    app.open(toUser(peer));
    app.roundTrip();
    EXPECT_EQ(app.texts(), numbered(1, 2) << "没发出");
    EXPECT_TRUE(messageSendFailed(app->messages().last()));
}

TEST_F(History, AStoreReadThatComesAfterTheServersPageKeepsWhatFailedToSend) {
    leaveATextThatFailed();
    settle();

    std::optional<StoreWriteLock> lock;
    const Task<> write = reopenWhileTheStoredRowsWait(lock);
    lock.reset();
    await(write);
    app.roundTrip();
    EXPECT_EQ(app.texts(), numbered(1, 2) << "没发出");
    EXPECT_TRUE(messageSendFailed(app->messages().last()));
}

// The window ends while the stored rows are still being read, after the server's page showed: the list that it
// writes at the end knows nothing of the failed text, and must not take it from the store.
TEST_F(History, AFailedTextOutlivesAnEndBeforeTheStoredRowsWereRead) {
    leaveATextThatFailed();
    settle();

    std::optional<StoreWriteLock> lock;
    // The stored messages are read after the server's page and the end.
    reopenWhileTheStoredRowsWait(lock);
    app.controller.reset();
    lock.reset();

    restartAndOpen(toUser(peer));
    EXPECT_EQ(app.texts(), numbered(1, 2) << "没发出");
}

TEST_F(History, ATextTheServerTookShowsOnceWhenItsCopyIsOnAnOlderPage) {
    leaveATextThatFailed();
    const KivMessage failed =
        await(app->repository()->messageCache().cachedMessages(app.chatWith(toUser(peer)), text(me))).last();
    ASSERT_TRUE(messageSendFailed(failed));
    // The server took it after all, and the peer writes more than a page while the client is away.
    goOfflineWhile([&] {
        const Id mid = chat.state.nextId();
        chat.state.thread(me, toUser(peer)).messages[mid] = {
            .mid = mid, .sender = me, .content = "没发出", .clientId = failed.localId(), .time = chat.state.now()};
        arriveUnannounced(numbered(3, 62));
    });
    const QStringList whole = numbered(1, 2) << "没发出" << numbered(3, 62);
    for (int start = 0; start < 2; ++start) {
        app.open(toUser(peer));
        loadEverythingOlder();
        EXPECT_EQ(app.texts(), whole) << "start " << start;
        EXPECT_FALSE(std::ranges::any_of(app->messages(), messageSendFailed)) << "start " << start;
        app.restart();
        app.start();
    }
}

// The server took "到了", whose echo never came before the client ended, and the peer wrote more than a page while
// it was off. At the next start the text does not stay failed until its page is loaded: the server is asked at once,
// and a retry pressed before its answer waits for it and sends nothing. The text shows once, delivered, where the
// server ranks it, the summary is the newest message, and both hold after a restart.
TEST_F(History, ATextTheServerTookIsSettledAtOnceAfterAStartThoughItsCopyIsPagesBack) {
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "retry pressed at once" : "left alone");
        const auto [other, sent] = endBeforeTheEchoOfATakenText();
        for (const QString& line : numbered(3, 62)) {
            chat.say(other, toUser(me), line);
        }
        // The search at the start finds nothing, so that the opening asks.
        server.script(searchPathFor(toUser(other))).reply(Reply::fail("服务繁忙"));

        app.start();
        app->openChat(app.chatWith(toUser(other)));
        setVisible(true);
        if (pressed) {
            waitUntil([&] { return app.texts().contains("到了"); });
            const KivMessage failed = app->messages()[app.texts().indexOf("到了")];
            ASSERT_TRUE(messageSendFailed(failed));
            app->retryMessage(failed);
            EXPECT_FALSE(awaitedText(app->messages()[app.texts().indexOf("到了")]).isEmpty());
        }
        waitUntil([&] { return app.texts().contains("消息 62"); });
        app.roundTrip();
        EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
        EXPECT_EQ(app.chatWith(toUser(other)).lastMessage(), "消息 62");
        EXPECT_EQ(chat.gateway.received(me, Command::SendToPeer).size(), sent + 1);
        EXPECT_EQ(chat.messages(other, toUser(me)).size(), 63);

        const QStringList whole = numbered(1, 2) << "到了" << numbered(3, 62);
        loadEverythingOlder();
        EXPECT_EQ(app.texts(), whole);
        EXPECT_EQ(everyTextAfterARestart(toUser(other)), whole);
        EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
        EXPECT_EQ(app.chatWith(toUser(other)).lastMessage(), "消息 62");
        app.restart();
    }
}

// The server took "到了", whose echo never came before the client ended, and the other side wrote 60 texts while it
// was off. The next start finds the text by searching its conversation over HTTP, without opening it: the stored row
// is settled by the server's copy, and nothing enters the conversation, marks it read, asks for its history or sends
// a packet. Opened later, it shows the text once, delivered, in its place.
TEST_F(History, ATextTheServerTookIsSettledAtAStartWithoutOpeningItsConversation) {
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "peer");
        const Id other = chat.addFriend(me, "苏晴");
        const standin::chat::Target target = group ? toGroup(chat.addGroup(me, {other}).id) : toUser(other);
        const QString clientId = sendAndEndBeforeTheEcho(target, other);
        const QList<qsizetype> before = visitsAndSends();
        const qsizetype searched = server.count(searchPathFor(target));
        const QMap<QString, qint64> accessed = accessTimes();

        app.start();
        waitUntil([&] { return server.count(searchPathFor(target)) > searched; });
        app.roundTrip();
        settle();
        // Of the stored conversations, the start reads only the one that holds such a text.
        const QMap<QString, qint64> accessedAfter = accessTimes();
        QStringList read;
        for (const auto& [key, time] : accessedAfter.asKeyValueRange()) {
            if (accessed.value(key) != time) {
                read.append(key);
            }
        }
        EXPECT_EQ(read, QStringList{MessageCache::storeKeyOf(app.chatWith(target))}) << "of " << accessed.size();
        const std::optional<KivMessage> row = storedRow(target, clientId);
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(row->mid().has_value());
        EXPECT_FALSE(isUnconfirmedMessage(*row));
        EXPECT_EQ(visitsAndSends(), before);
        const QList<standin::Request> searches = server.requests(searchPathFor(target));
        ASSERT_EQ(searches.size(), searched + 1);
        EXPECT_EQ(searches.last().query["searchkey"], "到了");
        EXPECT_EQ(app.chatWith(target).lastMessage(), "消息 62");
        EXPECT_FALSE(app->error().has_value());

        app.open(target);
        loadEverythingOlder();
        EXPECT_EQ(app.texts(), numbered(1, 2) << "到了" << numbered(3, 62));
        EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
        EXPECT_EQ(visitsAndSends().mid(4), before.mid(4));
        EXPECT_EQ(chat.messages(me, target).size(), 63);
        app.restart();
    }
}

// The conversation of a text that may be on the server is not among those that the start shows (the saved list
// lacks it), and comes in with the server's list. It is searched then, and its row is settled.
TEST_F(History, AStartSearchesAConversationThatComesIntoTheListLater) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(peer, toUser(me), "早");
    const QString clientId = sendAndEndBeforeTheEcho(toUser(other), other);
    HomeCache& saved = app->repository()->homeCache();
    std::optional<ChatHomeSnapshot> snapshot = await(saved.cachedHomeSnapshot(text(me)));
    ASSERT_TRUE(snapshot.has_value());
    const QString lateLink = app.chatWith(toUser(other)).chatlinkid();
    snapshot->bundle.chats.removeIf([&](const KivChat& listed) { return listed.chatlinkid() == lateLink; });
    ASSERT_FALSE(snapshot->bundle.chats.isEmpty());
    await(saved.cacheHomeDataWithMetadata(snapshot->bundle, text(me), snapshot->directoryLoaded, *snapshot));
    standin::Script& list = server.script("/recovery/conversations").hold();

    clock.advance(1s);
    await(app->start());
    Task<> refreshed = app->refresh();
    waitUntil([&] { return list.waiting() == 1; });
    app.roundTrip();
    settle();
    ASSERT_FALSE(app->chats().isEmpty());
    ASSERT_EQ(std::ranges::count(app->chats(), lateLink, &KivChat::chatlinkid), 0);
    EXPECT_EQ(server.count(searchPathFor(toUser(other))), 0);

    list.release();
    await(refreshed);
    ASSERT_EQ(std::ranges::count(app->chats(), lateLink, &KivChat::chatlinkid), 1);
    waitUntil([&] { return server.count(searchPathFor(toUser(other))) == 1; });
    app.roundTrip();
    settle();
    const std::optional<KivMessage> row = storedRow(toUser(other), clientId);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->mid().has_value());
    EXPECT_FALSE(isUnconfirmedMessage(*row));
}

// A search cannot prove a text absent. Where it finds no copy with the text's client id (the server lost the text,
// though the peer and the user's other device wrote the same words), fails, or goes unanswered, the stored row stays
// as it was, nothing is shown or sent, and opening the conversation still asks the server through its history.
TEST_F(History, AStartSearchThatFindsNoCopyLeavesTheTextToTheCheckAtOpen) {
    enum class Search { findsOnlyTheSameWords, fails, goesUnanswered };
    for (const Search search : {Search::findsOnlyTheSameWords, Search::fails, Search::goesUnanswered}) {
        SCOPED_TRACE(::testing::Message() << "search " << int(search));
        const Id other = chat.addFriend(me, "苏晴");
        const bool lost = search == Search::findsOnlyTheSameWords;
        const QString clientId = sendAndEndBeforeTheEcho(toUser(other), other, lost);
        // Texts of earlier rounds are searched for too.
        const auto ofThisRound = [other](const standin::Request& request) {
            return request.query["peeruid"] == text(other);
        };
        const auto searches = [&] {
            return std::ranges::count_if(server.requests(searchPathFor(toUser(other))), ofThisRound);
        };
        standin::Script* held = nullptr;
        if (lost) {
            standin::chat::Thread& thread = chat.state.thread(me, toUser(other));
            const Id mid = chat.state.nextId();
            thread.messages[mid] = {.mid = mid,
                                    .sender = me,
                                    .content = "到了",
                                    .clientId = "local-other-device",
                                    .time = chat.state.now()};
            chat.say(other, toUser(me), "到了");
        } else if (search == Search::fails) {
            server.script(searchPathFor(toUser(other))).when(ofThisRound).reply(Reply::fail("服务繁忙"));
        } else {
            held = &server.script(searchPathFor(toUser(other))).when(ofThisRound).hold().always();
        }
        const QList<qsizetype> before = visitsAndSends();

        app.start();
        waitUntil([&] { return searches() == 1; });
        // A search that gets no answer is tried three times in all, as any call that reads.
        for (int attempt = 1; held != nullptr && attempt <= 3; ++attempt) {
            waitUntil([&] { return held->waiting() == attempt; });
            clock.advance(16s);
        }
        app.roundTrip();
        settle();
        const std::optional<KivMessage> row = storedRow(toUser(other), clientId);
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(messageSendFailed(*row));
        EXPECT_TRUE(mayHaveReachedServer(*row));
        // Nothing else that the search found is taken in.
        EXPECT_EQ(storedTexts(toUser(other)), numbered(1, 2) << "到了");
        EXPECT_EQ(visitsAndSends(), before);
        EXPECT_FALSE(app->error().has_value());
        EXPECT_EQ(searches(), held != nullptr ? 3 : 1);

        app.open(toUser(other));
        app.roundTrip();
        loadEverythingOlder();
        const auto shown = std::ranges::find(app->messages(), clientId, &KivMessage::localId);
        ASSERT_NE(shown, app->messages().end());
        if (lost) {
            // The history told that the server lacks it: a retry sends it at once.
            EXPECT_TRUE(messageSendFailed(*shown));
            EXPECT_FALSE(mayHaveReachedServer(*shown));
        } else {
            EXPECT_TRUE(shown->mid().has_value());
            EXPECT_FALSE(std::ranges::any_of(app->messages(), isUnconfirmedMessage));
        }
        EXPECT_EQ(visitsAndSends().mid(4), before.mid(4));
        if (held != nullptr) {
            held->release();
        }
        app.restart();
    }
}

// The server took "到了", whose echo never came before the client ended, and then leaves the first page after the next
// start unanswered. A retry pressed meanwhile does not wait for ever: once the page has timed out the text shows as
// failed again, and a retry once the server answers sends nothing that it holds.
TEST_F(History, ARetryThatWaitsForAFirstPageThatTimesOutFailsAgain) {
    const auto [other, sent] = endBeforeTheEchoOfATakenText();
    // The search at the start finds nothing, so that the opening asks.
    server.script(searchPathFor(toUser(other))).reply(Reply::fail("服务繁忙"));

    app.start();
    chat.gateway.ignored = {Command::AskPeerHistory};
    app->openChat(app.chatWith(toUser(other)));
    setVisible(true);
    waitUntil([&] { return app.texts().contains("到了"); });
    const auto shown = [&] { return app->messages()[app.texts().indexOf("到了")]; };
    app->retryMessage(shown());
    EXPECT_EQ(awaitedText(shown()), "正在向服务器确认是否已发出");
    // The failed text is asked about once more by itself, which goes unanswered as well.
    for (int timeOut = 0; timeOut < 2; ++timeOut) {
        clock.advance(9s);
        app.roundTrip();
        EXPECT_EQ(awaitedText(shown()), "");
        EXPECT_TRUE(messageSendFailed(shown()));
    }

    chat.gateway.ignored.clear();
    app->retryMessage(shown());
    waitUntil([&] { return !std::ranges::any_of(app->messages(), isUnconfirmedMessage); });
    app.roundTrip();
    EXPECT_EQ(chat.gateway.received(me, Command::SendToPeer).size(), sent + 1);
    EXPECT_EQ(app.texts(), numbered(1, 2) << "到了");
}

// A failed text stored by an older version carries no record of having reached the server, so a retry sends it at
// once. The server answers with the copy that it took before, 60 messages back: the text stands there, with what came
// between it and the newest page, and the summary stays on the newest message.
TEST_F(History, ARetryAnsweredWithACopyPagesBackStandsThereWithNothingSkipped) {
    leaveATextThatFailed();
    MessageCache& cache = app->repository()->messageCache();
    const KivChat conversation = app.chatWith(toUser(peer));
    KivMessage failed = await(cache.cachedMessages(conversation, text(me))).last();
    ASSERT_TRUE(messageSendFailed(failed));
    Json raw = failed.raw();
    raw.remove("handedOver");
    raw.remove("typedAfterMid");
    failed = failed.copyWith(std::move(raw));
    await(cache.cacheMessages(conversation, {failed}, text(me), BatchKind::receivedOnly));
    chat.gateway.ignored.clear();
    goOfflineWhile([&] {
        standin::chat::Thread& thread = chat.state.thread(me, toUser(peer));
        const Id mid = chat.state.nextId();
        thread.messages[mid] = {
            .mid = mid, .sender = me, .content = "没发出", .clientId = failed.localId(), .time = chat.state.now()};
        thread.midBySenderAndClientId.insert({me, failed.localId()}, mid);
        arriveUnannounced(numbered(3, 62));
    });
    app.open(toUser(peer));
    const qsizetype shown = app.texts().indexOf("没发出");
    ASSERT_TRUE(messageSendFailed(app->messages().value(shown)));
    app->retryMessage(app->messages()[shown]);
    app.roundTrip();
    clock.advance(1s);
    app.roundTrip();
    EXPECT_EQ(app.texts(), QStringList("没发出") << numbered(3, 62));
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "消息 62");
    const QStringList whole = numbered(1, 2) << "没发出" << numbered(3, 62);
    loadEverythingOlder();
    EXPECT_EQ(app.texts(), whole);
    EXPECT_EQ(everyTextAfterARestart(toUser(peer)), whole);
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "消息 62");
}

TEST_F(History, AFailedTextKeepsItsPlaceAndItsSummaryAfterARestart) {
    leaveATextThatFailed();
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "没发出");
    app.restart();
    app.start();
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), "没发出");
    clock.advance(14min);
    chat.say(peer, toUser(me), "后来的");
    app.open(toUser(peer));
    const QStringList inPlace = numbered(1, 2) << "没发出" << "后来的";
    EXPECT_EQ(app.texts(), inPlace);
    const QString summary = app.chatWith(toUser(peer)).lastMessage();
    app.restart();
    app.start();
    app.open(toUser(peer));
    EXPECT_EQ(app.texts(), inPlace);
    EXPECT_EQ(app.chatWith(toUser(peer)).lastMessage(), summary);
    EXPECT_TRUE(messageSendFailed(app->messages()[2]));
}

TEST_F(History, AQuickSwitchNeverMixesConversations) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(peer, toUser(me), "陈远的");
    chat.say(other, toUser(me), "苏晴的");
    app.start();
    app.open(toUser(peer));
    app.close();

    const KivChat first = app.chatWith(toUser(peer));
    app->openChat(first);
    const int firstGeneration = app->activeChatGeneration();
    setVisible(true);
    app.open(toUser(other));
    app->closeChat(*app->activeChat(), firstGeneration);
    EXPECT_THAT(app.texts(), ElementsAre("苏晴的"));
    app.close();
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(first, text(me))), SizeIs(1));
}

TEST_F(History, KeepsALiveMessageThatOvertookTheFirstPage) {
    chat.say(peer, toUser(me), "先");
    app.start();
    app->openChat(app.chatWith(toUser(peer)));
    receive(603, {{"chatlinkid", chat.linkId(me, toUser(peer))}, {"mid", 9'000'000}, {"uid", peer}, {"c", "后"}});
    setVisible(true);
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("先", "后"));
}

TEST_F(History, AsksForNoOlderPageWhileHiddenOrWaiting) {
    chat.sayMany(peer, toUser(me), 30);
    app.start();
    app.open(toUser(peer));
    setVisible(false);
    app->loadOlderMessages();
    settle();
    EXPECT_FALSE(app->loadingOlderMessages());

    setVisible(true);
    app.roundTrip();
    chat.gateway.ignored = {Command::AskPeerHistory};
    app->retryActiveHistory();
    app.roundTrip();
    const qsizetype asked = chat.gateway.received(me, Command::AskPeerHistory).size();
    app->loadOlderMessages();
    app.roundTrip();
    EXPECT_FALSE(app->loadingOlderMessages());
    EXPECT_THAT(chat.gateway.received(me, Command::AskPeerHistory), SizeIs(asked));
}

TEST_F(History, KeepsALiveMessageThatOvertookTheNewestPageOfARestoredList) {
    chat.say(peer, toUser(me), "先");
    app.start();
    app.open(toUser(peer));
    app.close();
    app->openChat(app.chatWith(toUser(peer)));
    settle();
    setVisible(true);
    receive(603, {{"chatlinkid", chat.linkId(me, toUser(peer))}, {"mid", 9'000'000}, {"uid", peer}, {"c", "后"}});
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("先", "后"));
}

TEST_F(History, GoesOnWithNewerPagesThatHidingInterrupted) {
    chat.say(peer, toUser(me), "消息 0");
    app.start();
    app.open(toUser(peer));
    arriveUnannounced(numbered(1, 45));
    app->retryActiveHistory();
    setVisible(false);
    app.roundTrip();
    ASSERT_EQ(app.texts(), numbered(0, 20));

    setVisible(true);
    app.roundTrip();
    app.roundTrip();
    EXPECT_EQ(app.texts(), numbered(0, 45));
}

} // namespace

} // namespace quorvia::testing
