/*
 * Checks the client's local caches: the snapshot of the home list, the messages of a conversation,
 * and the queue that orders the writes to them. Cache tests write through a repository and read
 * back, often without awaiting the writes, so that the order of the calls is what gets tested. A
 * repository from newRepository(false) keeps a conversation as one text under a key instead of in
 * the message store. The last two tests drive a CacheWriteQueue of their own with writes whose end
 * they control.
 */
#include "remote_fixture.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {
namespace {

// Both ends are included. The time grows with mid, so ordering by either gives the same sequence.
QList<KivMessage> numbered(int first, int last) {
    QList<KivMessage> messages;
    for (int mid = first; mid <= last; ++mid) {
        messages.append(KivMessage::fromJson(
            Json::object({{"mid", mid}, {"chatlinkid", "55"}, {"c", "消息"}, {"t", 1'780'000'000 + mid}})));
    }
    return messages;
}

/// A write that ends at once, with the failure if there is one.
CacheWriteQueue::Write ending(const std::exception_ptr& failure) {
    // The failure is captured by copy because the write can run after the caller's reference has
    // ended. A null pointer means success.
    return [failure] {
        const Completer<> done;
        if (failure) {
            done.fail(failure);
        } else {
            done.complete();
        }
        return done.task();
    };
}

class CacheTest : public RemoteTest {
protected:
    // Must equal the key the home cache uses, because the test of damaged snapshots plants its
    // text here directly.
    const QString homeKey = "kiv.chat.home.cache.acme." + uid;
    // Has the same chatlinkid as the rows from numbered(), so they belong to this conversation.
    const KivChat single = KivChat::fromJson(json(R"({"chatlinkid": "55", "chatmode": 1, "uid": 9})"));
};

TEST_F(CacheTest, ShowsTheTopOfTheListWithItsFlagsAfterARestartWithTheServerDown) {
    const Id newest = chat.addConversations(me, 80).front();
    // The muted conversation has to be among the 50 that are kept, or the count of muted chats
    // below would be 0.
    await(repository->conversations().updateChatMuted(conversation(toUser(newest)), true));
    const ChatBundle loaded = await(repository->loadHomeData(uid));
    EXPECT_GE(loaded.chats.size(), 80);
    EXPECT_THAT(loaded.contacts, SizeIs(81));

    // With the server stopped and a new repository built after the restart, only what was stored
    // can answer.
    server.listener().stop();
    client.restart();
    const ChatHomeSnapshot snapshot = await(newRepository()->homeCache().cachedHomePreview(uid)).value();
    ASSERT_THAT(snapshot.bundle.chats, SizeIs(50));
    // The contacts had been loaded, but a preview does not claim to have the directory.
    EXPECT_FALSE(snapshot.directoryLoaded);
    EXPECT_EQ(snapshot.cachedAt, clock.nowMs());
    EXPECT_EQ(std::ranges::count_if(snapshot.bundle.chats, chatIsMuted), 1);
    // Comparing the last kept entry shows that the cut takes the front of the list and leaves its
    // order alone.
    EXPECT_EQ(chatlinkidOf(snapshot.bundle.chats[49]), chatlinkidOf(loaded.chats[49]));
    // A snapshot belongs to one user, so another uid finds none.
    EXPECT_FALSE(await(newRepository()->homeCache().cachedHomeSnapshot("someone else")));
}

TEST_F(CacheTest, HalvesASnapshotUntilItFits) {
    const QString longText(3000, u'长');
    // The text fields are far longer than a list entry needs, to make the snapshot too large. The
    // avatar, at 2048 characters, brings 50 entries to over 100,000 characters by itself.
    const KivChat large = KivChat::fromJson(Json::object({{"chatlinkid", "-5"},
                                                          {"groupstatus", 2},
                                                          {"name", longText},
                                                          {"msgresume", longText},
                                                          {"avatar", longText.left(2048)}}));
    await(repository->homeCache().cacheHomeDataWithMetadata({QList<KivChat>(60, large)}, uid, true, {60, "v1", 0}));

    const ChatHomeSnapshot snapshot = await(repository->homeCache().cachedHomeSnapshot(uid)).value();
    // The 60 chats are first cut to 50, and since those do not fit, to 25. Halving 60 directly
    // would have given 30.
    ASSERT_THAT(snapshot.bundle.chats, SizeIs(25));
    EXPECT_EQ(snapshot.bundle.chats[0].name().size(), 128);
    // Shortening an entry may cut its texts but must not lose its flags.
    EXPECT_EQ(groupStatusOf(snapshot.bundle.chats[0]), 2);
    EXPECT_TRUE(snapshot.directoryLoaded);
    EXPECT_EQ(snapshot.conversationVersion, "v1");
    EXPECT_EQ(snapshot.totalUnread, 0);
}

TEST_F(CacheTest, ASnapshotKeepsTheMuteAndTheGroupStatusUnderEachOfTheirNames) {
    // Each row names a field and tells whether it means a mute (true) or a group's status (false).
    // Both have several spellings, and a snapshot that kept only one of them would lose the flag
    // for the others.
    const std::pair<Key, bool> flags[] = {{"msgfreeflag", true},
                                          {"msgFreeFlag", true},
                                          {"status", false},
                                          {"groupstatus", false},
                                          {"groupStatus", false}};
    QList<KivChat> chats;
    for (const auto& [key, isMute] : flags) {
        // The minus sign marks a group. Adding the list's size keeps the ids distinct: 7, 8, -9,
        // -10, -11.
        const QString link = (isMute ? "" : "-") + QString::number(chats.size() + 7);
        chats.append(KivChat::fromJson(Json::object({{"chatlinkid", link}, {key, isMute ? 1 : 2}})));
        // Checked before caching, so that a later failure can only come from the snapshot and not
        // from a name that was never understood.
        ASSERT_TRUE(isMute ? chatIsMuted(chats.back()) : groupIsSuspended(chats.back()))
            << key.toString().toStdString();
    }
    await(repository->homeCache().cacheHomeDataWithMetadata({chats}, uid, true, {5, "v1", 0}));

    const ChatHomeSnapshot snapshot = await(repository->homeCache().cachedHomeSnapshot(uid)).value();
    ASSERT_THAT(snapshot.bundle.chats, SizeIs(5));
    for (std::size_t index = 0; index < std::size(flags); ++index) {
        const auto& [key, isMute] = flags[index];
        const KivChat& kept = snapshot.bundle.chats[qsizetype(index)];
        EXPECT_TRUE(isMute ? chatIsMuted(kept) : groupIsSuspended(kept)) << key.toString().toStdString();
    }
}

TEST_F(CacheTest, ReadsADamagedSnapshotAsNone) {
    // The flag tells whether the text is still in the store after the read. Valid JSON of the
    // wrong kind, "[]", is left there, while the cut text and the 90,000 character string are
    // removed. In UTF-8 that string takes 270,000 bytes, three for each character.
    const std::pair<QString, bool> cases[] = {
        {"[]", true}, {"{cut", false}, {'"' + QString(90'000, u'长') + '"', false}};
    for (const auto& [stored, stays] : cases) {
        await(client.store->writeString(homeKey, stored));
        EXPECT_FALSE(await(repository->homeCache().cachedHomeData(uid)));
        EXPECT_EQ(await(client.store->readString(homeKey)).has_value(), stays);
    }
}

TEST_F(CacheTest, KeepsTheListWhenOnlyTheDirectoryFails) {
    chat.say(peer, toUser(me), "你好");
    // Only the directory request is made to fail. The load as a whole must still succeed, and
    // directoryLoaded is what tells a directory that could not be fetched from one that is empty.
    server.script("/chat/mailList").reply(Reply::fail("关闭"));
    const ChatBundle bundle = await(repository->loadHomeData(uid));
    EXPECT_THAT(bundle.chats, SizeIs(1));
    EXPECT_FALSE(bundle.directoryLoaded);
}

TEST_F(CacheTest, MovesAnOlderListIntoTheStore) {
    const QString listKey = "kiv.chat.messages." + uid + ".55";
    const auto older = newRepository(false);
    // Of the 251 rows given, the list keeps 200. The one still being sent must not be the newest
    // of them, as the move below ends with mid 250.
    await(older->messageCache().cacheMessages(single, numbered(1, 250) << KivMessage({.localId = "x", .sending = true}),
                                              uid));
    EXPECT_THAT(await(older->messageCache().cachedMessages(single, uid)), SizeIs(200));

    MessageCache& cache = repository->messageCache();
    // This first read through the store is what moves the old list over. It returns a page of 30,
    // mids 221 to 250, so the next older page ends at 220.
    const QList<KivMessage> newest = await(cache.cachedMessages(single, uid));
    ASSERT_THAT(newest, SizeIs(30));
    EXPECT_EQ(newest.back().mid(), "250");
    // The old text goes once it has been moved; otherwise later reads could bring its messages in
    // again.
    EXPECT_FALSE(await(client.store->readString(listKey)));
    EXPECT_EQ(await(cache.cachedOlderMessages(single, newest.front(), uid)).back().mid(), "220");

    // A list that cannot be parsed reads as empty instead of failing the read.
    await(client.store->writeString(listKey, "[{cut"));
    EXPECT_THAT(await(older->messageCache().cachedMessages(single, uid)), IsEmpty());
}

TEST_F(CacheTest, AQueuedBatchDoesNotBringClearedHistoryBack) {
    MessageCache& cache = repository->messageCache();
    // None of these calls is awaited, so they pile up in the queue. Neither batch from before the
    // clear may run after it, and the batch with mid 7 must not take the place of one ahead of the
    // clear, or it would be wiped too.
    cache.cacheMessages(single, numbered(1, 5), uid);
    cache.cacheMessages(single, numbered(1, 6), uid);
    cache.clearCachedMessages(single, uid);
    cache.cacheMessages(single, numbered(7, 7), uid);
    EXPECT_THAT(await(cache.cachedMessages(single, uid)), ElementsAre(::testing::Property(&KivMessage::mid, "7")));
}

TEST_F(CacheTest, ARemovalTakesEffectAfterTheWritesMadeBeforeIt) {
    MessageCache& cache = repository->messageCache();
    const KivMessage draft({.localId = "draft-1", .chatlinkid = "55", .text = "草稿", .isLocal = true});
    cache.cacheMessages(single, numbered(1, 2), uid);
    // The draft exists only in this waiting batch. A removal that overtook it would find nothing
    // to delete, and the draft would then be written after all.
    cache.cacheMessages(single, numbered(1, 3) << draft, uid);
    cache.deleteCachedMessagesByLocalIds(single, {"draft-1"}, uid);
    EXPECT_THAT(await(cache.cachedMessages(single, uid)),
                ::testing::AllOf(SizeIs(3),
                                 ::testing::Each(::testing::Property(&KivMessage::localId, ::testing::Ne("draft-1")))));

    // The same order with a clear in place of the removal, and no later write that could hide a
    // wrong result.
    cache.cacheMessages(single, numbered(1, 4), uid);
    cache.cacheMessages(single, numbered(1, 5), uid);
    cache.clearCachedMessages(single, uid);
    EXPECT_THAT(await(cache.cachedMessages(single, uid)), IsEmpty());
}

TEST_F(CacheTest, AClearMadeElsewhereSparesTheTextsThatNeverReachedTheServer) {
    // The one row that is to survive: a failed text, sent by the user, which has no copy on the
    // server.
    const KivMessage failed({.localId = "draft-1",
                             .chatlinkid = "55",
                             .text = "没发出",
                             .senderUid = uid,
                             .isLocal = true,
                             .raw = json(R"({"failed": true})")});
    // Local rows without a server id that are no text of the user's: they go with the rest.
    const KivMessage tip({.localId = "tip-1",
                          .chatlinkid = "55",
                          .text = "本群已禁言",
                          .senderUid = uid,
                          .isLocal = true,
                          .raw = json(R"({"system": true, "kivLocalTip": true})")});
    // Differs from the spared row in its sender, so a failed flag alone is not enough to keep a
    // message.
    const KivMessage others({.localId = "draft-2",
                             .chatlinkid = "55",
                             .text = "别人的",
                             .senderUid = "9",
                             .isLocal = true,
                             .raw = json(R"({"failed": true})")});
    // Both ways of keeping messages have to choose the same survivors.
    for (const bool withStore : {true, false}) {
        const std::shared_ptr<ChatRepository> kept = withStore ? repository : newRepository(false);
        MessageCache& cache = kept->messageCache();
        // The three numbered rows have a mid from the server and go with the clear, as do the tip
        // and the other user's row.
        cache.cacheMessages(single, numbered(1, 3) << tip << failed << others, uid);
        cache.clearCachedMessages(single, uid, ClearKind::received);
        EXPECT_THAT(await(cache.cachedMessages(single, uid)),
                    ElementsAre(::testing::Property(&KivMessage::localId, "draft-1")))
            << (withStore ? "with a store" : "without one");
    }
}

TEST_F(CacheTest, AWaitingClearIsSeenByLaterReadsAndSparesLaterWrites) {
    MessageCache& cache = repository->messageCache();
    const ChatSyncState renewed{.cacheEpoch = "2", .hasForwardGap = true};
    // Awaited so that an old state really exists; a read that ignored the waiting clear would
    // return epoch "1".
    await(cache.cacheSyncState(single, {.cacheEpoch = "1"}, uid));

    cache.cacheMessages(single, numbered(1, 5), uid);
    const Task<> cleared = cache.clearCachedMessages(single, uid);
    // These two reads are made while the clear may still be waiting. They must answer as if it
    // were done, with no older messages and a default state, although mids 1 to 5 were queued just
    // before it.
    const Task<QList<KivMessage>> older = cache.cachedOlderMessages(single, numbered(9, 9).front(), uid);
    const Task<ChatSyncState> state = cache.cachedSyncState(single, uid);
    // Removes a message that has not been cached yet. The removal is remembered, and as it comes
    // after the clear, the clear must not erase that memory.
    cache.deleteCachedMessages(single, {"6"}, uid);
    cache.cacheSyncState(single, renewed, uid);
    await(cleared);

    EXPECT_THAT(await(older), IsEmpty());
    EXPECT_EQ(await(state), ChatSyncState());
    EXPECT_EQ(await(cache.cachedSyncState(single, uid)), renewed);
    // Mid 6 arrives after its own removal and stays out, so only 7 is left.
    await(cache.cacheMessages(single, numbered(6, 7), uid));
    EXPECT_THAT(await(cache.cachedMessages(single, uid)), ElementsAre(::testing::Property(&KivMessage::mid, "7")));
}

TEST_F(CacheTest, TheQueueOutlivesAFailureAndSkipsOutdatedWrites) {
    const RecordedLog log;
    const auto queue = std::make_shared<CacheWriteQueue>(clock);
    QStringList written;
    const auto write = [&written](const char* name) {
        return [&written, name] {
            written << name;
            return Task<>::ready();
        };
    };
    const Completer<> blocked;
    // This write starts and then hangs on blocked, which keeps the later writes for the same key
    // waiting.
    const Task<> failing = queue->addLatest("sqlite:a", [&] { return blocked.task(); });
    const Task<> outdated = queue->addLatest("sqlite:a", write("outdated"));
    // Replaces the outdated write, which has not started. The plain add that follows is a barrier:
    // "after" may not replace "newer" across it, because the clear in between has to run in its
    // place.
    queue->addLatest("sqlite:a", write("newer"));
    queue->add("sqlite:a", write("clear"));
    queue->addLatest("sqlite:a", write("after"));
    queue->add("sqlite:b", write("other key"));
    // Lets the writes behind the blocked one grow old before it fails, for the log of slow writes.
    clock.advance(100ms);
    blocked.fail(Error("disk full"));

    // The replaced write never runs, yet its task must end, or whoever awaits it would hang.
    await(whenAll(outdated, queue->drained("sqlite:a")));
    EXPECT_THROW(failing.result(), Error);
    // The other key does not wait for the blocked one, so its write comes first. The failure goes
    // to its own caller and does not stop the writes after it.
    EXPECT_THAT(written, ElementsAre("other key", "newer", "clear", "after"));
    EXPECT_THAT(log.events("local_cache_write_failed"), SizeIs(1));
    EXPECT_THAT(log.events("local_cache_write_slow"), SizeIs(3));
}

TEST_F(CacheTest, AWantOfRoomOrRightsIsToldOnceUntilAWriteHasWorkedAgain) {
    const auto queue = std::make_shared<CacheWriteQueue>(clock);
    QStringList told;
    QObject::connect(&queue->alarm(), &LocalWriteAlarm::raised, [&told](const QString& text) { told << text; });
    const auto full = std::make_exception_ptr(DatabaseException("database or disk is full", "/data/full"));
    const auto readOnly = std::make_exception_ptr(UnwritableDataFolderException("/data/locked"));
    const auto damaged = std::make_exception_ptr(DatabaseException("file is not a database"));
    // Steps run in order against one queue, and toldSoFar is the running total of alarms. Damage
    // raises none. After the first alarm both kinds stay silent until a write to a "sqlite:" key
    // succeeds, here the one on "sqlite:b". The next refusal brings the total to 2, and the full
    // disk after it adds nothing.
    const struct {
        const char* key;
        std::exception_ptr failure;
        qsizetype toldSoFar;
    } steps[] = {
        {"sqlite:a", damaged, 0},
        {"sqlite:a", full, 1},
        {"sqlite:b", full, 1},
        {"kiv.chat.home.cache.x", readOnly, 1},
        // A small file that still fits says nothing of the database.
        {"kiv.chat.home.cache.x", nullptr, 1},
        {"sqlite:a", full, 1},
        {"sqlite:a", damaged, 1},
        {"sqlite:b", nullptr, 1},
        {"kiv.chat.home.cache.x", readOnly, 2},
        {"sqlite:a", full, 2},
    };
    for (const auto& step : steps) {
        const Task<> write = queue->add(step.key, ending(step.failure));
        // Waits for the end of the write without throwing its failure, so each step is over before
        // the next begins.
        await(settled(write));
        EXPECT_EQ(told.size(), step.toldSoFar) << step.key;
    }
    // Each text names the path carried by the exception that raised it.
    EXPECT_THAT(told,
                ElementsAre(unwritableDataFolderMessage("/data/full"), unwritableDataFolderMessage("/data/locked")));
}

} // namespace
} // namespace quorvia::testing
