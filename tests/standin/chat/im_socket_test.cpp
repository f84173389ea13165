/*
 * Checks the chat server's WebSocket side: who is admitted, how packets are framed, and how
 * messages, history, group rules and calls reach the devices involved. Devices send commands and
 * wait for the packets that answer them, while chat changes state directly or shows what was
 * stored. As next takes the oldest packet of a kind, the order of these waits is part of what is
 * tested.
 */
#include "chat_fixture.h"

#include <QtEndian>

namespace standin {
namespace {

using quorvia::testing::waitUntil;

class ImSocket : public ChatFixture {};

TEST_F(ImSocket, AdmitsOnlyLiveSessionsAndClosesWithThem) {
    QWebSocket stranger;
    stranger.open(QUrl(server.listener().socketUrl("/?tio_session=guess")));
    // A socket is also unconnected before its attempt, so the request count is needed to show that
    // the server has seen and turned it away.
    waitUntil([&] { return server.count("/") == 1 && stranger.state() == QAbstractSocket::UnconnectedState; });
    EXPECT_TRUE(server.sockets().empty());

    Device mine(server, me);
    EXPECT_TRUE(get(peer, "/friend/isOnline", {{"uid", text(me)}})["online"].toBool());
    // The client doesn't close its socket. Ending the session alone must take the user offline.
    server.world().endSession(mine.session.token);
    EXPECT_FALSE(get(peer, "/friend/isOnline", {{"uid", text(me)}})["online"].toBool());
}

TEST_F(ImSocket, CompressesLongPackets) {
    Device mine(server, me);
    QByteArray frame;
    QObject::connect(&mine.socket, &QWebSocket::binaryMessageReceived, [&](const QByteArray& bytes) { frame = bytes; });
    // Has to follow the creation of the device, whose constructor raises this limit.
    chat.connections.compressAbove = 0;
    chat.push(me, 16, {{"msg", "你好"}});
    waitUntil([&] { return !frame.isEmpty(); });

    // The marker, then a gzip member, which ends with the length of its text.
    EXPECT_EQ(frame.left(4).toHex(), "00781f8b");
    // The expected text is 21 bytes long: five digits for command 16, then the JSON with six bytes
    // for the two Chinese characters.
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.right(4).constData()), QByteArray(R"(00016{"msg":"你好"})").size());
}

TEST_F(ImSocket, DeliversAResentMessageOnceAndReportsItsReading) {
    Device mine(server, me);
    Device theirs(server, peer);
    const QString myLink = chat.linkId(me, toUser(peer));
    const QJsonObject message{{"chatlinkid", myLink}, {"c", "你好"}, {"clientmsgid", "local-1"}, {"quotemid", "9"}};
    // Both sends carry the same client id, as when a client retries without having seen an answer.
    mine.send(Command::SendToPeer, message);
    mine.send(Command::SendToPeer, message);

    const chat::Packet echo = mine.next(Command::PeerMessage);
    EXPECT_EQ(echo.string("clientmsgid"), "local-1");
    // The sender gets an answer to each send, but with the same message id. The peer's unread
    // count of 1 confirms that one message was stored.
    EXPECT_EQ(mine.next(Command::PeerMessage).number("mid"), echo.number("mid"));
    const chat::Packet copy = theirs.next(Command::PeerMessage);
    EXPECT_EQ(copy.string("quotemid"), "9");
    // Each side has its own link to the conversation. The peer marks it as read by the peer's
    // link, and the receipt reaches the sender under the sender's link.
    EXPECT_NE(copy.string("chatlinkid"), myLink);
    EXPECT_EQ(column(get(peer, "/chat/list"), "notreadcount"), QStringList{"1"});

    theirs.send(Command::MarkRead, {{"chatlinkid", copy.string("chatlinkid")}});
    const chat::Packet receipt = mine.next(Command::MessageOperation);
    EXPECT_EQ(receipt.number("oper"), 7);
    EXPECT_EQ(receipt.string("chatlinkid"), myLink);
    EXPECT_EQ(column(get(peer, "/chat/list"), "notreadcount"), QStringList{"0"});
}

TEST_F(ImSocket, KeepsARepeatedTextAsANewMessageWhileToldTo) {
    chat.state.keepsRepeats = true;
    Device mine(server, me);
    Device theirs(server, peer);
    const QJsonObject message{{"chatlinkid", chat.linkId(me, toUser(peer))}, {"c", "你好"}, {"clientmsgid", "local-1"}};
    mine.send(Command::SendToPeer, message);
    mine.send(Command::SendToPeer, message);

    const qint64 first = mine.next(Command::PeerMessage).number("mid");
    const chat::Packet repeat = mine.next(Command::PeerMessage);
    // With repeats kept, the second send becomes a message of its own although the client id is
    // the same.
    EXPECT_NE(repeat.number("mid"), first);
    EXPECT_EQ(repeat.string("clientmsgid"), "local-1");
    EXPECT_EQ(theirs.next(Command::PeerMessage).number("mid"), first);
    EXPECT_EQ(theirs.next(Command::PeerMessage).number("mid"), repeat.number("mid"));
    EXPECT_EQ(chat.messages(peer, toUser(me)).size(), 2);

    chat.state.keepsRepeats = false;
    mine.send(Command::SendToPeer, message);
    // With the switch off again, a resend is answered with the first of the two stored messages,
    // and nothing is added.
    EXPECT_EQ(mine.next(Command::PeerMessage).number("mid"), first);
    EXPECT_EQ(chat.messages(peer, toUser(me)).size(), 2);
    // Each repeat counts as handed in, whether kept or answered.
    EXPECT_EQ(chat.state.thread(me, toUser(peer)).handInsBySenderAndClientId.value({me, "local-1"}), 3);
}

TEST_F(ImSocket, PagesHistoryBothWaysAndTellsWhatChanged) {
    // The texts count from 1, so mids[0] is 消息 1 and mids[44] is 消息 45. The newest is edited and
    // then recalled, 消息 44 is deleted for me only, and 消息 1 for the peer only.
    const QList<Id> mids = chat.sayMany(peer, toUser(me), 45);
    chat.edit(peer, toUser(me), mids[44], "机密");
    chat.recall(peer, toUser(me), mids[44]);
    chat.messenger.deleteForSelf({peer}, toUser(me), {mids[0]});
    chat.messenger.deleteForSelf({me}, toUser(peer), {mids[43]});
    Device mine(server, me);
    const auto ask = [&](QJsonObject query) {
        query["chatlinkid"] = chat.linkId(me, toUser(peer));
        mine.send(Command::AskPeerHistory, query);
        return mine.next(Command::PeerHistory);
    };

    const chat::Packet newest = ask({});
    // 消息 44 is skipped for me, so 消息 43 follows the recalled message.
    EXPECT_EQ(column(newest.body["data"], "c").first(2), (QStringList{"消息已撤回", "消息 43"}));
    // My own deletion and the recall are reported, but not the peer's deletion. The edited text
    // must not surface anywhere in the packet, since the message was recalled.
    EXPECT_EQ(column(newest.body["operations"], "oper"), (QStringList{"9", "1"}));
    EXPECT_FALSE(newest.text().contains("机密"));
    EXPECT_FALSE(newest.body["lastPage"].toBool());

    // The start itself is left out: from 消息 3 backwards come 消息 2 and 消息 1. The known revision is
    // current, so there are no operations to report.
    const chat::Packet oldest = ask({{"startmid", text(mids[2])}, {"knownrevision", newest.string("revision")}});
    EXPECT_EQ(column(oldest.body["data"], "c"), (QStringList{"消息 2", "消息 1"}));
    EXPECT_TRUE(oldest.body["operations"].toArray().isEmpty());
    EXPECT_TRUE(oldest.body["lastPage"].toBool());

    const chat::Packet newer = ask({{"aftermid", text(mids[0])}, {"forward", true}});
    EXPECT_EQ(column(newer.body["data"], "c").first(), "消息 2");
    // Going forward after mids[0], a page of 20 messages ends at mids[20].
    EXPECT_EQ(newer.number("nextAfterMid"), mids[20]);

    chat.raiseEpoch(me, toUser(peer));
    // The client names the epoch from before the raise, so it is told to drop what it holds and
    // synchronize again.
    EXPECT_TRUE(ask({{"cacheepoch", newest.string("cacheEpoch")}}).body.value("resyncRequired").toBool());
}

TEST_F(ImSocket, RefusesGroupMessagesUntilTheirReasonIsGone) {
    chat::Group& group = chat.addGroup(peer, {me});
    Device mine(server, me);
    // Sends the same text each time and returns what the expected packet says: the message itself
    // if accepted, otherwise the reason.
    const auto answerTo = [&](Command expected) {
        mine.send(Command::SendToGroup, {{"chatlinkid", text(-group.id)}, {"c", "在吗"}});
        return mine.next(expected).string(expected == Command::GroupMessage ? QString("c") : QString("msg"));
    };

    chat.groups.muteMember(group, peer, me, chat::Mute::Timed, 60);
    EXPECT_EQ(mine.next(Command::GroupMute).number("touid"), me);
    EXPECT_EQ(mine.next(Command::GroupMessage).string("sysmsgkey"), "forbidden");
    EXPECT_EQ(answerTo(Command::Error), "你已被管理员禁言");

    // The mute of 60 seconds is over at exactly its end, not a moment later.
    now = now.addSecs(60);
    group.messageIntervalMs = 5000;
    EXPECT_EQ(answerTo(Command::GroupMessage), "在吗");
    // The clock hasn't moved since the accepted message, so the full 5 seconds remain.
    EXPECT_EQ(answerTo(Command::Tip), "发言过快，请 5 秒后再试");

    chat.groups.kick(group, peer, {me});
    const chat::Packet removal = mine.next(Command::GroupSync);
    EXPECT_EQ(removal.number("oper"), 6);
    EXPECT_EQ(removal.body["chatItems"]["linkflag"].toInt(), 2);
    // The kicked member's socket stays open, so the refusal must come from the membership check.
    EXPECT_EQ(answerTo(Command::Error), "你不在群组成员里");
}

TEST_F(ImSocket, RoutesACallAndLeavesItsRecord) {
    const Id third = chat.addFriend(peer, "王琪");
    Device mine(server, me);
    // The peer has no device connected yet, so the call is answered at once with hang-up type 8.
    mine.send(Command::InviteToCall, {{"touid", peer}, {"type", 2}});
    EXPECT_EQ(mine.next(Command::CallResponse).number("hanguptype"), 8);

    Device theirs(server, peer);
    mine.send(Command::InviteToCall, {{"touid", peer}, {"type", 2}});
    const QString id = theirs.next(Command::CallInvitation).string("id");
    theirs.send(Command::ReplyToCall, {{"id", id}, {"result", 1}});
    EXPECT_EQ(mine.next(Command::CallReplied).string("id"), id);

    Device intruder(server, third);
    // The third user takes no part in the call, so this must not end it. The invitation after it
    // finds the peer still busy and gets type 3.
    intruder.send(Command::EndCall, {{"id", id}});
    intruder.send(Command::InviteToCall, {{"touid", peer}, {"type", 1}});
    EXPECT_EQ(intruder.next(Command::CallResponse).number("hanguptype"), 3);

    // The call outlives a reconnect that names it, and ends with one that does not.
    chat.socketOf(peer).cut();
    Device again(server, theirs.session, "&activecallid=" + id);
    mine.send(Command::SendOffer, {{"id", id}, {"sdp", "channel"}});
    // The offer arrives at the new socket, which shows that the call moved over with the
    // reconnect.
    EXPECT_EQ(again.next(Command::CallOffer).string("sdp"), "channel");
    // Time stood still since the reply, so the record has to show exactly 75 seconds.
    now = now.addSecs(75);
    const Device restarted(server, theirs.session);
    EXPECT_EQ(mine.next(Command::CallEnded).string("id"), id);
    EXPECT_EQ(chat.messages(me, toUser(peer)).last().content, R"({"calltype":10,"hanguptype":1,"seconds":75})");
}

} // namespace
} // namespace standin
