/*
 * Checks the controller's rules as plain functions on messages made by hand, with no server or
 * client. They cover the delays before another try, the reading of packets, and the merging of the
 * server's pages and copies with own messages that are still unconfirmed. In the merging tests a
 * message from the server has a number as its id and an own one a letter, so a list of ids shows
 * both the order and which bubble was kept.
 */
#include "features/chat/data/controller/rules/back_off.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/data/controller/rules/message_merge.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "support/printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

Json json(const char* text) {
    return Json::parse(QByteArray(text)).value();
}

// The id is used as the local id and as `mid`, the server's id, which an echo lacks.
KivMessage fromServer(const QString& mid, const QString& text, int type = ContentType::kText) {
    return KivMessage(
        {.localId = mid, .chatlinkid = "5", .text = text, .senderUid = "1", .contentType = type, .mid = mid});
}

// An own text or image that the server has not confirmed. As returned it counts as under way, and
// the tests pass it through `asFailed` for one that failed.
KivMessage echo(const QString& id, const QString& text, int type = ContentType::kText) {
    return asRetried(KivMessage(
        {.localId = id, .chatlinkid = "5", .text = text, .senderUid = "1", .contentType = type, .isLocal = true}));
}

/// The list `current` once `message` has come into it, as an echo or a live message does.
QList<KivMessage> upserted(const QList<KivMessage>& current, const KivMessage& message) {
    MessageList list(current);
    list.upsert(message);
    return list.items();
}

QStringList idsOf(const QList<KivMessage>& messages) {
    QStringList ids;
    for (const KivMessage& message : messages) {
        ids.append(message.localId());
    }
    return ids;
}

TEST(BackOff, SpreadsAndGrows) {
    // The delay is worked out from the text and not drawn at random, so a client gets the same one
    // again. A negative range gives 0.
    EXPECT_EQ(stableClientJitterMilliseconds("abc", 1000), 852);
    EXPECT_EQ(stableClientJitterMilliseconds("", 1000), 289);
    EXPECT_EQ(stableClientJitterMilliseconds("abc", -1), 0);
    // The given 500 ms are added to a base of two seconds. The next line passes huge values and
    // still gets 47 seconds, so both the growth and the added part have a ceiling.
    EXPECT_EQ(imReconnectDelay(0, 500), 2500ms);
    EXPECT_EQ(imReconnectDelay(99, 99'999), 47s);
    EXPECT_EQ(webSocketAdmissionRetryDelay(1, 1s, "abc"), 4s + 25'513ms);
    // A wait that the server names is kept, with the spread on top: 10 s and 1000 ms make 11 s.
    // Without one the delay follows the number of tries and here is 30 seconds.
    EXPECT_EQ(serverRecoveryDelay(0, 1000, 10s), 11s);
    EXPECT_EQ(serverRecoveryDelay(9, 0, std::nullopt), 30s);
    // A snapshot may be fifteen minutes old. Taken at 1 and looked at 900,001, its age is exactly
    // 900,000 ms and still good; one millisecond later it is not. A snapshot from the future,
    // taken at 2 and looked at 1, is checked again too.
    EXPECT_FALSE(desktopHomeSnapshotNeedsReconcile(1, 900'001));
    EXPECT_TRUE(desktopHomeSnapshotNeedsReconcile(1, 900'002));
    EXPECT_TRUE(desktopHomeSnapshotNeedsReconcile(2, 1));
}

TEST(MessageIntake, FindsTheConversation) {
    // Under command 607 the link has to be negative. The -77 in `g` wins over a `chatlinkid` of 9,
    // and a 9 alone is passed over for the fallback "-5". Under 603 the 9 is taken as it is, even
    // from inside `data`.
    const std::vector<std::tuple<int, const char*, QString>> cases{
        {607, R"({"g": -77, "chatlinkid": 9})", "-77"},
        {607, R"({"chatlinkid": "-77"})", "-77"},
        {607, R"({"chatlinkid": 9})", "-5"},
        {603, R"({"data": {"chatlinkid": 9}})", "9"},
    };
    for (const auto& [command, body, link] : cases) {
        EXPECT_EQ(messageFromPacket({command, json(body)}, "-5").chatlinkid(), link) << body;
    }
}

// A local path is used as the message's file in place of a download, so it may come from this
// device alone. Both ways in, the live packet and the history row, have to drop one that arrives
// with the data.
TEST(MessageIntake, NeverTrustsALocalPath) {
    const Json body = json(R"({"chatlinkid": 9, "ct": 3, "localFilePath": "/etc/passwd"})");
    EXPECT_EQ(messageFromPacket({603, body}, {}).localFilePath(), std::nullopt);
    EXPECT_FALSE(messageFromHistoryRow(body, KivChat()).raw().contains("localFilePath"));
}

TEST(MessageIntake, ReadsOperationIdsWhereverTheyStand) {
    // The ids sit in JSON that is itself a string, with full-width and plain commas mixed, and the
    // outer 9 is not taken. In the next case the 4 appears twice and is listed once, "null" is
    // skipped, and the outer 9 is included.
    EXPECT_THAT(operationMessageIds(json(R"({"data": "{\"mids\": \"11，12, 13\"}", "id": 9})")),
                ElementsAre("11", "12", "13"));
    EXPECT_THAT(operationMessageIds(json(R"({"bizdata": [{"id": 4}, "null", 4], "id": 9})"), true),
                ElementsAre("4", "9"));
    // The recalled message is the one in `operbizdata`, not the `mid` of the packet. Without the
    // "MsgBack" key the same fields name no recall.
    EXPECT_THAT(incomingRecallMessageIds(json(R"({"sysmsgkey": "MsgBack", "mid": 2, "operbizdata": 1})")),
                ElementsAre("1"));
    EXPECT_THAT(incomingRecallMessageIds(json(R"({"mid": 2, "operbizdata": 1})")), ElementsAre());
}

// Messages 1 and 2 were shown before the merge, so they cannot be the confirmation of "a" or "b",
// however alike they look. Image 3 is new and takes the place of the waiting image "b", while the
// failed text "a" has no new twin and stays.
TEST(MessageMerge, AShownMessageDoesNotUseUpAPendingTwin) {
    const QList<KivMessage> shown{fromServer("1", "好"), fromServer("2", "{}", ContentType::kImage)};
    const QList<KivMessage> current =
        shown + QList{asFailed(echo("a", "好"), "超时"), echo("b", "图", ContentType::kImage)};
    EXPECT_THAT(idsOf(mergeAuthoritativeTailWithPending(shown, current)), ElementsAre("1", "2", "a", "b"));
    EXPECT_THAT(
        idsOf(mergeAuthoritativeTailWithPending(shown + QList{fromServer("3", "{}", ContentType::kImage)}, current)),
        ElementsAre("1", "2", "3", "a"));
}

TEST(MessageMerge, CopiesWithoutAClientIdTakeTheirEchoesInOrder) {
    QList<KivMessage> echoes;
    for (const QString id : {"a", "b"}) {
        // The local path is set to the echo's own id, so the merged message tells which echo it
        // took.
        echoes.append(echo(id, id, ContentType::kImage)
                          .copyWith(Json::object({{"waitingForSync", true}}), {.localFilePath = id}));
    }
    const QList<KivMessage> copies{fromServer("1", "{}", ContentType::kImage),
                                   fromServer("2", "{}", ContentType::kImage)};
    // Both merges have to pair the copies in order, 1 with "a" and 2 with "b". Paired the other
    // way round, the first image would show the file of the second.
    for (const QList<KivMessage>& merged :
         {mergeAuthoritativeTailWithPending(copies, echoes), withNewerMessages(echoes, copies).value()}) {
        ASSERT_THAT(idsOf(merged), ElementsAre("1", "2"));
        EXPECT_EQ(merged.first().localFilePath(), "a");
    }
}

// The same words are not enough to match a failed text. A copy with another client id belongs to
// another message, and a text with no attempt behind it cannot have reached the server. Only a
// nameless copy of a text that timed out may be that text, since the server can have it although
// no answer came.
TEST(MessageMerge, AFailedTextIsNotUsedUpByAnotherWithTheSameWords) {
    const KivMessage timedOut = asFailed(echo("a", "好"), "超时");
    const KivMessage neverSent = timedOut.copyWith(timedOut.raw().with({{"sendAttempt", 0}}));
    const KivMessage nameless = fromServer("1", "好");
    const KivMessage named = nameless.copyWith(Json::object({{"clientmsgid", "other"}}));
    EXPECT_THAT(idsOf(mergeAuthoritativeTailWithPending({named}, {timedOut})), ElementsAre("1", "a"));
    EXPECT_THAT(idsOf(mergeAuthoritativeTailWithPending({nameless}, {neverSent})), ElementsAre("1", "a"));
    EXPECT_THAT(idsOf(mergeAuthoritativeTailWithPending({nameless}, {timedOut})), ElementsAre("1"));
}

// Message 4 came live before the page that holds 2 and 3. The page brings 4 as well, and it must
// neither appear twice nor stay ahead of the two older ones.
TEST(MessageMerge, ANewerPageGoesBeforeTheLiveMessageThatOvertookIt) {
    const QList<KivMessage> current{fromServer("1", "一"), fromServer("4", "四")};
    const QList<KivMessage> page{fromServer("2", "二"), fromServer("3", "三"), current[1], fromServer("5", "五")};
    EXPECT_THAT(idsOf(withNewerMessages(current, page).value()), ElementsAre("1", "2", "3", "4", "5"));
}

/// The server's copy of the own text "a", whichever way it comes, leaves one bubble for it: the copy.
TEST(MessageMerge, TheServersCopySettlesItsUnconfirmedTextWhereverItComes) {
    // The client id in the copy is the local id of the echo, which is what ties the two together.
    const KivMessage copy = fromServer("9", "好").copyWith(Json::object({{"clientmsgid", "a"}}));
    const KivMessage failed = asFailed(echo("a", "好"), "超时");
    const KivMessage sending = echo("a", "好");
    const KivMessage other = fromServer("10", "别的");
    // Where a merge may return nothing, the fallback is the unmerged list. That list still holds
    // the failed text, so an empty result fails the check as well.
    const std::vector<std::tuple<const char*, QList<KivMessage>, QStringList>> cases{
        {"an older page", withOlderMessages({other, failed}, {copy}).value(), {"9", "10"}},
        {"an older page, still sending", withOlderMessages({other, sending}, {copy}).value(), {"9", "10"}},
        {"an older page that brings the text after its copy",
         withOlderMessages({copy, other}, {failed}).value(),
         {"9", "10"}},
        {"a newer page after the copy was shown",
         withNewerMessages({copy, other, failed}, {copy}).value_or(QList{copy, other, failed}),
         {"9", "10"}},
        {"the newest page after the copy was shown",
         mergeAuthoritativeTailWithPending({other}, {copy, other, failed}),
         {"10"}},
        {"an echo after the copy was shown", upserted({copy, other, failed}, copy), {"9", "10"}},
        {"a live message after the copy was shown", upserted({copy, other, sending}, copy), {"9", "10"}},
    };
    for (const auto& [way, merged, ids] : cases) {
        EXPECT_EQ(idsOf(merged), ids) << way;
        EXPECT_FALSE(std::ranges::any_of(merged, isUnconfirmedMessage)) << way;
    }
}

/// Whichever way the server's copy of "a" comes, it stands by the server's id, not where the bubble stood.
TEST(MessageMerge, ACopyThatSettlesAnOwnTextStandsWhereTheServerRanksIt) {
    const KivMessage early = fromServer("1", "早");
    const KivMessage answer = fromServer("3", "收到");
    const KivMessage later = fromServer("5", "后来");
    const auto copyAt = [](const QString& mid) {
        return fromServer(mid, "好").copyWith(Json::object({{"clientmsgid", "a"}}));
    };
    const KivMessage sending = echo("a", "好");
    const KivMessage failed = asFailed(sending, "超时");
    const KivMessage other = echo("b", "另一条");
    // The bubble gives up its place for the rank of the copy's id. A copy 2 goes between 1 and 3
    // although its bubble stood last, and a copy 6 moves down behind 5. The text "b", still under
    // way, stays below even the newest copy.
    const std::vector<std::tuple<const char*, QList<KivMessage>, QStringList>> cases{
        {"the first copy answers a retry that was shown last",
         upserted({early, answer, later, sending}, copyAt("2")),
         {"1", "2", "3", "5"}},
        {"an echo after later texts", upserted({early, sending, answer, later}, copyAt("6")), {"1", "3", "5", "6"}},
        {"an echo before a text still under way", upserted({early, sending, other}, copyAt("6")), {"1", "6", "b"}},
        {"a forward page", withNewerMessages({early, answer, failed}, {copyAt("2")}).value(), {"1", "2", "3"}},
        {"a forward page with what came since",
         withNewerMessages({early, failed}, {copyAt("2"), answer}).value(),
         {"1", "2", "3"}},
    };
    for (const auto& [way, merged, mids] : cases) {
        QStringList shown;
        for (const KivMessage& message : merged) {
            // The server's id is preferred, because a settled message may still have the local id
            // of its bubble. Just a text without a server's id is listed by its local one.
            shown.append(message.mid().value_or(message.localId()));
        }
        EXPECT_EQ(shown, mids) << way;
    }
}

TEST(MessageMerge, AFailedTextStandsWhereItWasTypedAndOneUnderWayLast) {
    const auto at = [](KivMessage message, const char* time) {
        // The time is set through the stored form, as a text of milliseconds, and the message is
        // built anew from it.
        return KivMessage::fromJson(message.toStoredJson().with({{"time", time}}));
    };
    const KivMessage first = at(fromServer("1", "问"), "1700000000000");
    const KivMessage failed = at(asFailed(echo("a", "还有一问"), "超时"), "1700000060000");
    const KivMessage answer = at(fromServer("3", "答"), "1700000840000");
    // Counted from the first message, this one was typed after half a second, the failed one after
    // 60 seconds, and the answer came after 840. By time alone it would stand second, but a text
    // under way goes last.
    const KivMessage sending = at(echo("b", "在路上"), "1700000000500");
    const QList<KivMessage> tail{first, answer};
    const QList<KivMessage> stored{first, answer, failed, sending};
    EXPECT_THAT(idsOf(mergeAuthoritativeTailWithPending(tail, stored)), ElementsAre("1", "a", "3", "b"));
    // The failed text also has to keep its place by time when pages come from either side: an
    // older page goes above it, and a message from 30 seconds goes before its 60.
    EXPECT_THAT(idsOf(withOlderMessages({answer, failed}, {first}).value()), ElementsAre("1", "a", "3"));
    // A forward page brings what arrived while the client was away, some of it older than the failed text.
    const KivMessage meanwhile = at(fromServer("2", "其间"), "1700000030000");
    EXPECT_THAT(idsOf(withNewerMessages({first, failed}, {meanwhile, answer}).value()),
                ElementsAre("1", "2", "a", "3"));
}

// The sender is the user, so the sender's id and nickname must not be taken for the peer's. The
// peer is the friend's id, 2, and with no name known for it the conversation is called "UID 2".
TEST(MessageIntake, AnOwnMessageDoesNotMakeTheUserThePeer) {
    const KivMessage own = KivMessage::fromServerJson(
        json(R"({"chatlinkid": 5, "fromuid": 1, "fromnick": "林晓", "frienduid": 2, "c": "好"})"), {});
    const KivChat chat = provisionalChatFor(own, "1", {}, {}).value();
    EXPECT_EQ(chat.peerUid(), "2");
    EXPECT_EQ(chat.name(), "UID 2");
}

} // namespace

} // namespace quorvia::testing
