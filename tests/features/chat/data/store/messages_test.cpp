/*
 * Drives a chat message store against a real SQLite file and checks what it keeps, replaces, drops
 * and pages back. Rows mostly go in through put and come out through recent or shown, while file()
 * reaches the same database for counts, triggers and rows written behind the store's back. Two
 * rules recur: a put without a kind is a complete list of the unsent rows, and a tombstone
 * outlives the row it names. Where the age of a row or tombstone matters, the tests move the clock
 * by hand, so ties within one moment are deliberate.
 */
#include "store_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using StoredMessages = StoreFixture;
using Tombstones = StoreFixture;

// The newer half is written first, so the order of insertion cannot pass for the order of the ids.
// Of the 600 rows the conversation keeps the newest 500, which leaves 101 to 600.
TEST_F(StoredMessages, PageBackThroughTheNewest500AfterAReopening) {
    ChatSyncState state{
        .serverLastMid = "600", .revision = "r3", .cacheEpoch = "e1", .hasMoreOlder = false, .hasForwardGap = true};
    await(store->writeSyncState(scope, state));
    put(receivedRange(301, 600));
    put(receivedRange(1, 300));
    reopen();

    QList<KivMessage> history = recent();
    EXPECT_EQ(history.size(), 30);
    // Each page goes in front, so history.first() is the oldest row so far and the next anchor.
    // After the first 30 rows, 470 remain: 15 full pages and one of 20, and then the empty page
    // that ends the loop.
    for (QList<KivMessage> page; !(page = await(store->loadOlder(scope, history.first()))).isEmpty();) {
        EXPECT_LE(page.size(), 30);
        history = page + history;
    }
    EXPECT_EQ(textsOf(history), textsOf(receivedRange(101, 600)));
    // The state was written without these two. They are read from the rows that survived, so the
    // oldest is 101 although mid 1 was once stored.
    state.oldestMid = "101";
    state.newestMid = "600";
    EXPECT_EQ(await(store->readSyncState(scope)), state);
}

// Each pass changes one part of the scope and keeps the other two, so a statement that forgets
// that column would touch the fixture's rows.
TEST_F(StoredMessages, AreKeptApartByEnterpriseUserAndConversation) {
    put({received(1), unsent("draft")});
    for (QString ChatCacheScope::* part :
         {&ChatCacheScope::tenantKey, &ChatCacheScope::ownerUid, &ChatCacheScope::chatKey}) {
        ChatCacheScope other = scope;
        // The quotes would make the condition true for every row if the value were pasted into the
        // SQL text instead of bound to it.
        other.*part = "x' OR '1'='1";
        EXPECT_TRUE(await(store->loadRecent(other)).isEmpty());
        EXPECT_TRUE(await(store->loadOlder(other, received(9))).isEmpty());
        EXPECT_EQ(await(store->readSyncState(other)), ChatSyncState());
        // The other scope is given a row of its own, then told to remove "draft" and "1", ids that
        // exist only in the fixture's scope.
        await(store->upsertMessages(other, {received(2)}));
        await(store->deleteMessagesByLocalIds(other, {"draft"}));
        await(store->clearConversation(other));
        await(store->deleteMessages(other, {"1"}));
        EXPECT_EQ(shown(), "m1 draft");
    }
    // The draft goes because this batch does not list it. That m1 can be written again shows that
    // the deletions of "1" in the other scopes do not hold here.
    put({received(1)});
    EXPECT_EQ(shown(), "m1");
}

TEST_F(StoredMessages, ComeBackWholeAndAreReplacedByALaterCopy) {
    put({received(5)});
    // The text holds a NUL and a character beyond 16 bits, and the number is 2^53 + 1, which a
    // double would round to 9007199254740992. A payload that was cut at the NUL or passed through
    // doubles would differ below.
    const KivMessage later =
        received(5, json(R"({"c": "你好\u0000🙂", "extra": {"n": 9007199254740993}, "localFilePath": "/a.png"})"));
    put({later});

    const QList<KivMessage> page = recent();
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].raw().encode(), later.toStoredJson().encode());
    EXPECT_EQ(page[0].localFilePath(), "/a.png");
    EXPECT_EQ(file().integer("SELECT typeof(payload) = 'text' FROM chat_message_cache"), 1);
}

// Numbered rows come first by mid, then the unsent ones: m1 m3 m5 a b. An anchor that is not
// stored still has a place in that order, so 4 falls between m3 and m5.
TEST_F(StoredMessages, PageFromAnAnchorWhetherItIsStoredOrNot) {
    put({received(1), received(3), received(5), unsent("a"), unsent("b")});
    clock.advance(1s);
    const auto before = [this](const KivMessage& anchor, int pageSize) {
        return textsOf(await(store->loadOlder(scope, anchor, pageSize))).join(' ');
    };
    EXPECT_EQ(before(unsent("b"), 2), "m5 a");
    EXPECT_EQ(before(received(4), 30), "m1 m3");
    EXPECT_EQ(before(unsent("new"), 3), "m5 a b");
    // Unsent rows rank above m5 but have no mid, so they do not move the newest one.
    EXPECT_EQ(await(store->readSyncState(scope)).newestMid, "5");
}

// The second batch replaces a with the server's copy and drops c, which it does not list, even
// though c failed. The third drops b in the same way, while m1 stays: numbered rows need no
// listing.
TEST_F(StoredMessages, LocalRowsLastOnlyWhileBatchesListThem) {
    put({unsent("a"), unsent("b"), unsent("c", json(R"({"failed": true})"))});
    put({received(1, json(R"({"clientmsgid": "a"})")), unsent("b")});
    EXPECT_EQ(shown(), "m1 b");
    put({received(2)});
    EXPECT_EQ(shown(), "m1 m2");
}

// A receivedOnly batch says nothing about the unsent rows, so a failed send is kept. The local
// notice, which is not marked as failed, goes all the same.
TEST_F(StoredMessages, AFailedSendSurvivesReceivedMessagesUntilItsOwnCopyArrives) {
    put({unsent("failed", json(R"({"failed": true})")), unsent("notice")});
    put({received(1)}, BatchKind::receivedOnly);
    EXPECT_EQ(shown(), "m1 failed");
    put({received(2, json(R"({"clientmsgid": "failed"})"))}, BatchKind::receivedOnly);
    EXPECT_EQ(shown(), "m1 m2");
}

// In the last two cases the copy is already stored when the typed text is written, and the text
// must not come back as a second row.
TEST_F(StoredMessages, TheServersCopyTakesTheRowOfItsUnsentTextWhicheverBatchBringsEither) {
    const KivMessage typed = unsent("a", json(R"({"failed": true})"));
    const KivMessage copy = received(1, json(R"({"clientmsgid": "a"})"));
    const std::vector<std::tuple<const char*, QList<KivMessage>, QList<KivMessage>, BatchKind>> cases{
        {"both in one batch", {typed}, {copy, typed}, BatchKind::complete},
        {"the copy received later", {typed}, {copy}, BatchKind::receivedOnly},
        {"the text written again after its copy", {copy}, {typed}, BatchKind::complete},
        {"the text kept again after its copy", {copy}, {typed}, BatchKind::receivedOnly},
    };
    for (const auto& [order, first, second, kind] : cases) {
        // Starts each case from nothing, or the m1 of the case before would make the next one
        // pass.
        await(store->clearConversation(scope));
        put(first, BatchKind::receivedOnly);
        put(second, kind);
        EXPECT_EQ(shown(), "m1") << order;
    }
}

// A page is normally 30 rows. Unsent rows have to appear beyond that count and out of their rank,
// since a list shown without them would remove them when it is written back.
TEST_F(StoredMessages, TheNewestPageHoldsEveryUnsentRowWhereverItRanks) {
    const auto typedAt = [](const QString& localId) {
        return unsent(localId, json(R"({"failed": true, "time": "1700000000000"})"));
    };
    QList<KivMessage> manyTyped;
    // One more than a page holds, so even a page of nothing but unsent rows would leave one out.
    for (int index = 0; index < 31; ++index) {
        manyTyped.append(unsent(u"t"_s + QString::number(index), json(R"({"failed": true})")));
    }
    QList<KivMessage> largeIds;
    for (qint64 mid = 1; mid <= 30; ++mid) {
        // These ids are far larger than the typing time of 1700000000000, so all 30 rank above the
        // typed row and would fill the page without it.
        largeIds.append(received(1'800'000'000'000'000'000 + mid));
    }
    const std::vector<std::tuple<const char*, QList<KivMessage>>> cases{
        {"server ids above the time it was typed", QList{typedAt("typed")} + largeIds},
        {"more unsent rows than a page", receivedRange(1, 5) + manyTyped},
    };
    for (const auto& [rows, stored] : cases) {
        await(store->clearConversation(scope));
        put(stored);
        const qint64 unsentRows = std::ranges::count_if(stored, &KivMessage::isLocal);
        // The shown list is written back as it was read.
        put(recent());
        EXPECT_EQ(std::ranges::count_if(recent(), &KivMessage::isLocal), unsentRows) << rows;
    }
}

// A conversation counts only if it holds a row without a server id. Rows of another owner or
// tenant, and a client id on a numbered row, do not make it count.
TEST_F(StoredMessages, NameTheConversationsOfAUserThatHoldUnsentRows) {
    const QString otherTenant = "e2|https://api.example.com";
    const auto in = [this](const QString& chatKey, const QList<KivMessage>& messages, const QString& ownerUid = "7",
                           const QString& tenantKey = {}, BatchKind kind = BatchKind::complete) {
        const ChatCacheScope where{
            .tenantKey = tenantKey.isEmpty() ? scope.tenantKey : tenantKey, .ownerUid = ownerUid, .chatKey = chatKey};
        await(store->upsertMessages(where, messages, kind));
    };
    in("-42", {received(1), unsent("a", json(R"({"failed": true})")), unsent("b")});
    in("x' OR '1'='1", {unsent("c")});
    in("received", {received(2), received(3, json(R"({"clientmsgid": "theirs"})"))});
    // The payload claims to be local, but the message has a mid, and the mid decides.
    in("numbered", {received(4, json(R"({"isLocal": true, "clientmsgid": "sent"})"))});
    in("settled", {unsent("d", json(R"({"failed": true})"))});
    // The server's copy takes the row of the failed text, so nothing unsent is left here.
    in("settled", {received(5, json(R"({"clientmsgid": "d"})"))}, "7", {}, BatchKind::receivedOnly);
    in("other owner", {unsent("e")}, "8");
    in("other tenant", {unsent("f")}, "7", otherTenant);

    EXPECT_THAT(await(store->chatsWithUnsentMessages(scope.tenantKey, "7")),
                UnorderedElementsAre("-42", "x' OR '1'='1"));
    EXPECT_THAT(await(store->chatsWithUnsentMessages(scope.tenantKey, "8")), ElementsAre("other owner"));
    EXPECT_THAT(await(store->chatsWithUnsentMessages(otherTenant, "7")), ElementsAre("other tenant"));
    EXPECT_THAT(await(store->chatsWithUnsentMessages(scope.tenantKey, "x' OR '1'='1")), IsEmpty());
}

// Every row that the server never numbered goes, whether typed here or a tip made here: a server's copy that carries
// the client id of its text stays.
TEST_F(StoredMessages, RemovingByLocalIdLeavesNoTombstone) {
    const KivMessage tip = KivMessage::fromServerJson(json(R"({"c": "tip", "sendbysys": 1, "system": true})"), "-42");
    // The tip has no server number yet is not local either, so a removal that looked only at local
    // rows would miss it.
    ASSERT_FALSE(tip.isLocal());
    const QList<KivMessage> messages = {received(1, json(R"({"clientmsgid": "a"})")), received(2), unsent("b"), tip};
    put(messages);
    // The padded id is trimmed to "a", which matches only the client id of m1, and the blank one
    // names nothing.
    await(store->deleteMessagesByLocalIds(scope, {" a ", "b", tip.localId(), ""}));
    EXPECT_EQ(shown(), "m1 m2");
    // The same batch brings the tip and b back, which a tombstone would have prevented.
    put(messages);
    EXPECT_EQ(shown(), "m1 m2 tip b");
}

// The file holds 20000 rows across all conversations. The filler makes 3 + 19996 = 19999, so the
// next row just fits and the two after it push out m1 and m2.
TEST_F(StoredMessages, AFullFileLosesTheRowsWrittenLongestAgo) {
    put(receivedRange(1, 3));
    const qint64 later = clock.nowMs() + 1;
    // Dividing by 500 spreads the filler over conversations of at most 500 rows. Its time is one
    // millisecond after that of m1 to m3, which makes those three the oldest.
    file().execute(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19996)
        INSERT INTO chat_message_cache SELECT 't', 'u', i / 500, i, i, i, 0, 0, '{}', ?1 FROM n)",
                   later);
    clock.advance(1s);

    const ChatCacheScope other{.chatKey = "other"};
    await(store->upsertMessages(other, {received(1)}));
    EXPECT_EQ(shown(), "m1 m2 m3");
    await(store->upsertMessages(other, receivedRange(2, 3)));
    EXPECT_EQ(shown(), "m3");
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_message_cache"), 20000);
}

// Here 2 + 19998 rows fill the file and three more arrive. Three must go: m1 and two filler rows,
// but not the typed one, though it is as old as m1.
TEST_F(StoredMessages, AFullFileKeepsWhatTheUserTyped) {
    put({received(1), unsent("typed", json(R"({"failed": true})"))});
    const qint64 later = clock.nowMs() + 1;
    file().execute(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19998)
        INSERT INTO chat_message_cache SELECT 't', 'u', i / 500, i, i, i, 0, 0, '{}', ?1 FROM n)",
                   later);
    clock.advance(1s);

    await(store->upsertMessages(ChatCacheScope{.chatKey = "other"}, receivedRange(1, 3)));
    EXPECT_EQ(shown(), "typed");
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_message_cache"), 20000);
}

// The typed row ranks below all 501 numbered ones. The limit of 500 takes the oldest numbered row
// instead, and the typed row stays in addition to the 500.
TEST_F(StoredMessages, AFullConversationKeepsWhatTheUserTypedThoughServerIdsRankAboveIt) {
    put({unsent("typed", json(R"({"failed": true, "time": "1700000000000"})"))});
    QList<KivMessage> largeIds;
    for (qint64 mid = 1; mid <= 501; ++mid) {
        largeIds.append(received(1'800'000'000'000'000'000 + mid));
    }
    put(largeIds, BatchKind::receivedOnly);
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_message_cache WHERE local_id = 'typed'"), 1);
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_message_cache WHERE is_local = 0"), 500);
}

// The trigger refuses only mid 3, in the middle of the batch. Neither m2 nor the removal of the
// unlisted draft may remain from it.
TEST_F(StoredMessages, AFailingBatchRollsBackWhole) {
    put({received(1), unsent("draft")});
    file().execute(R"(CREATE TRIGGER refuse BEFORE INSERT ON chat_message_cache WHEN new.mid = '3'
                      BEGIN SELECT RAISE(ABORT, 'refused'); END)");

    const auto failure = awaitFailure<DatabaseException>(store->upsertMessages(scope, receivedRange(2, 4)));
    EXPECT_THAT(failure.what(), ::testing::HasSubstr("refused"));
    EXPECT_EQ(shown(), "m1 draft");
    EXPECT_EQ(await(store->readSyncState(scope)).newestMid, "1");
    // The store still takes writes after the failure, so the broken transaction was not left open.
    put({received(2)});
    EXPECT_EQ(shown(), "m1 m2");
}

TEST_F(StoredMessages, ADamagedRowIsSkippedAndCanStillBeDeleted) {
    put(receivedRange(1, 4));
    // Row 2 becomes JSON that ends too early, and row 3 becomes valid JSON that is not an object.
    file().execute("UPDATE chat_message_cache SET payload = iif(mid = '2', '{\"c\":', '[1]') WHERE mid IN ('2', '3')");
    await(store->deleteMessages(scope, {"2"}, {.operation = MessageOperation::recall}));
    EXPECT_EQ(shown(), "m1 m4");
    await(store->deleteMessages(scope, {"3"}));
    // The recall left the damaged row 2 in place and the deletion removed row 3, so rows 1, 2 and
    // 4 remain.
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_message_cache"), 3);
}

// A read updates the access time of a state that exists but adds none. Neither the put nor the
// read moves the time of the last sync.
TEST_F(StoredMessages, ReadingMarksTheAccessButCreatesNoState) {
    recent();
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_sync_state"), 0);

    const qint64 synced = clock.nowMs();
    await(store->writeSyncState(scope, {}));
    clock.advance(1s);
    put({received(1)});
    clock.advance(1s);
    recent();
    EXPECT_EQ(file().integer("SELECT last_sync_at FROM chat_sync_state"), synced);
    EXPECT_EQ(file().integer("SELECT last_access_at FROM chat_sync_state"), synced + 2000);
}

TEST_F(Tombstones, OutliveTheServersOldCopiesUntilTheConversationIsCleared) {
    const QList<KivMessage> copies = {received(1, json(R"({"clientMsgId": "c1", "localId": "l1"})")),
                                      received(2, json(R"({"ct": 6})")), received(3), received(4)};
    put(copies.first(3));
    // The first id is trimmed and finds message 1 by its client id. Message 4 is not stored yet,
    // so its tombstone has to wait for the copy.
    await(store->deleteMessages(scope, {" c1 ", "4"}));
    await(store->deleteMessages(scope, {"2"}, {.operation = MessageOperation::recall}));
    await(
        store->deleteMessages(scope, {"3"}, {.operation = MessageOperation::edit, .content = "改过", .revision = "9"}));

    const auto expectOperationsHold = [this] {
        const QList<KivMessage> page = recent();
        ASSERT_EQ(textsOf(page), QStringList({"消息已撤回", "改过"}));
        EXPECT_TRUE(page[0].recalled());
        // The copy arrived as type 6; a recall turns it into plain text so that the notice can be
        // shown.
        EXPECT_EQ(page[0].contentType(), ContentType::kText);
        EXPECT_FALSE(page[1].recalled());
        EXPECT_EQ(page[1].raw()["localStatus"], "edited");
        EXPECT_EQ(await(store->readSyncState(scope)).oldestMid, "2");
    };
    expectOperationsHold();
    reopen();
    // The server's old copies come again, now with message 4. The tombstones were read from the
    // file and are applied to each copy as it is written.
    put(copies);
    expectOperationsHold();

    // Clearing also forgets the tombstones, so all four copies are accepted afterwards.
    await(store->clearConversation(scope));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(await(store->readSyncState(scope)), ChatSyncState());
    put(copies);
    EXPECT_EQ(shown(), "m1 m2 m3 m4");
}

// Checked both ways: first the edit waits for a copy that arrives recalled, then it meets the
// recalled row already stored.
TEST_F(Tombstones, AnEditNeverBringsARecalledMessageBack) {
    const MessageTombstone edit{.operation = MessageOperation::edit, .content = "secret"};
    await(store->deleteMessages(scope, {"1"}, edit));
    put({received(1, json(R"({"recalled": true, "c": "gone"})"))});
    EXPECT_EQ(shown(), "gone");

    await(store->deleteMessages(scope, {"1"}, edit));
    EXPECT_EQ(shown(), "gone");
    EXPECT_TRUE(recent().at(0).recalled());
}

// "1" and "a" name one message by its mid and by its client id, so two tombstones can match. The
// later time wins, and within the same millisecond the one written last.
TEST_F(Tombstones, TheLatestOfSeveralDecides) {
    const auto edit = [this](const QString& id, const QString& text) {
        await(store->deleteMessages(scope, {id}, {.operation = MessageOperation::edit, .content = text}));
        put({received(1, json(R"({"clientmsgid": "a"})"))});
        return shown();
    };
    EXPECT_EQ(edit("1", "first"), "first");
    clock.advance(1ms);
    EXPECT_EQ(edit("a", "later"), "later");
    EXPECT_EQ(edit("1", "same-moment"), "same-moment");
    EXPECT_EQ(edit("a", "same-moment again"), "same-moment again");
}

// When row 1 refuses its update, the call goes on and recalls row 2. A refused deletion instead
// fails the whole call, and even the tombstone for 3, which has no row, is rolled back.
TEST_F(Tombstones, OnlyARowThatRefusesItsUpdateIsForgiven) {
    put(receivedRange(1, 2));
    file().execute(R"(CREATE TRIGGER stuck BEFORE UPDATE ON chat_message_cache WHEN old.mid = '1'
                      BEGIN SELECT RAISE(ABORT, 'stuck'); END)");
    await(store->deleteMessages(scope, {"1", "2"}, {.operation = MessageOperation::recall, .content = "recalled"}));
    EXPECT_EQ(shown(), "m1 recalled");

    file().execute("CREATE TRIGGER kept BEFORE DELETE ON chat_message_cache BEGIN SELECT RAISE(ABORT, 'kept'); END");
    awaitFailure<DatabaseException>(store->deleteMessages(scope, {"2", "3"}));
    EXPECT_EQ(file().integer("SELECT count(*) FROM chat_message_tombstone WHERE operation = 'delete'"), 0);
}

} // namespace
} // namespace quorvia::testing
