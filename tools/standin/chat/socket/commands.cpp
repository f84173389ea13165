/*
 * Carries out the commands that clients send over the socket. `execute` hands the packet to
 * `dispatch`, which picks the service call by command; a `Refusal` thrown on the way comes back to
 * `execute` and is answered on the same connection. Of the branches here, only history requests
 * send a direct reply themselves; the rest leave the outcome to the messenger or the call
 * exchange. Conversations are named by link id and looked up for the connection's own user.
 */
#include "standin/chat/socket/commands.h"

#include "standin/chat/rules/history.h"
#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

// Value of `oper` for entering a conversation; other values count as leaving.
constexpr int kEnter = 1;
// Value of `cardtype` for a group's card; other values are read as a person's card.
constexpr int kGroupCard = 2;

// The lookup takes the user id from the connection, not from the packet, so a link id is read as
// one of the sender's.
Link& namedLink(Services& chat, const Connection& from, const Packet& packet) {
    return chat.state.linkById(from.actor.uid, packet.number("chatlinkid"));
}

/// As `namedLink`, for the commands that exist once for groups and once for pairs.
Link& namedLinkOfKind(Services& chat, const Connection& from, const Packet& packet, bool isGroup) {
    Link& link = namedLink(chat, from, packet);
    // Stops a group's link in a command for pairs, and the reverse, before anything is sent or
    // read.
    require(link.target.isGroup == isGroup, "会话类型不正确");
    return link;
}

Draft draftOf(ChatState& state, Id sender, const Packet& packet) {
    // A card is built on the server from its type and id; the text field of the packet is not
    // used.
    if (packet.body.contains("cardid")) {
        return wire::card(state, sender,
                          {.isGroup = packet.number("cardtype") == kGroupCard, .id = packet.number("cardid")});
    }
    // Only these fields are copied into `extra`; other fields of the body are dropped. They cover
    // mentions and quotes.
    static const QStringList kPassedOn{"at", "quotemid", "quotemsgcontent", "quotemsgtype", "quotesrcnick"};
    Draft draft{.content = packet.string("c"), .clientId = packet.string("clientmsgid")};
    for (const QString& key : kPassedOn) {
        // A field missing from the packet yields an undefined value, which `QJsonObject::insert`
        // does not store, so plain messages gain no empty keys.
        draft.extra.insert(key, packet.body.value(key));
    }
    return draft;
}

void sendMessage(Services& chat, const Connection& from, const Packet& packet) {
    const Link& link = namedLinkOfKind(chat, from, packet, packet.command == Command::SendToGroup);
    chat.messenger.send(from.actor.uid, link.target, draftOf(chat.state, from.actor.uid, packet));
}

void sendHistory(Services& chat, const Connection& from, const Packet& packet) {
    const bool isGroup = packet.command == Command::AskGroupHistory;
    HistoryQuery query{.before = packet.number("startmid"),
                       .after = packet.number("aftermid"),
                       .forward = packet.body.value("forward").toBool(),
                       .knownRevision = packet.number("knownrevision")};
    // Without the field the query's default size stands. A given size is held between 1 and 100:
    // 500 becomes 100, and 0 becomes 1.
    if (packet.body.contains("pageSize")) {
        query.pageSize = std::clamp<qint64>(packet.number("pageSize"), 1, 100);
    }
    // Set only when present, so that a client without a cache is not taken for one that knows
    // epoch 0.
    if (packet.body.contains("cacheepoch")) {
        query.knownEpoch = packet.number("cacheepoch");
    }
    // The link is resolved and the page built before `send` is called, so a refusal there leaves
    // no partial reply.
    chat.connections.send(*from.socket, {isGroup ? Command::GroupHistory : Command::PeerHistory,
                                         historyPage(chat.state, namedLinkOfKind(chat, from, packet, isGroup), query)});
}

void dispatch(Services& chat, Connection& from, const Packet& packet) {
    const Id uid = from.actor.uid;
    switch (packet.command) {
    case Command::Heartbeat:
        return;
    case Command::SendToPeer:
    case Command::SendToGroup:
        return sendMessage(chat, from, packet);
    case Command::AskPeerHistory:
    case Command::AskGroupHistory:
        return sendHistory(chat, from, packet);
    case Command::EnterOrLeave:
        // 0 means that no conversation is open on this connection.
        from.openLink = packet.number("oper") == kEnter ? packet.number("chatlinkid") : 0;
        return;
    case Command::MarkRead:
        return chat.messenger.markRead(namedLink(chat, from, packet));
    case Command::InviteToCall:
        chat.calls.invite(from.actor, packet.number("touid"), CallType(packet.number("type")));
        return;
    case Command::ReplyToCall:
        return chat.calls.reply(from.actor, packet.number("id"), CallReply(packet.number("result")),
                                packet.string("reason"));
    case Command::SendOffer:
        // The `sdp` value is passed on as it came, without being interpreted here.
        return chat.calls.relay(uid, packet.number("id"), Command::CallOffer, packet.body.value("sdp"));
    case Command::SendAnswer:
        return chat.calls.relay(uid, packet.number("id"), Command::CallAnswer, packet.body.value("sdp"));
    case Command::EndCall:
        return chat.calls.hangUp(uid, packet.number("id"));
    case Command::CancelCall:
        return chat.calls.cancel(uid);
    default:
        // Sent with the tip code, so `execute` answers with a tip and not with an error.
        throw Refusal(Reply::fail("不支持的指令", kSendTip));
    }
}

} // namespace

// Catches refusals only; other exceptions pass through to the caller.
void execute(Services& chat, Connection& from, const Packet& packet) {
    try {
        dispatch(chat, from, packet);
    } catch (const Refusal& refusal) {
        const QJsonObject envelope = refusal.reply().envelope();
        // Clients drop their waiting message on `kRefused`, so only a refused message may carry it.
        const bool isMessage = packet.command == Command::SendToPeer || packet.command == Command::SendToGroup;
        // The fallback applies when the envelope has no integer code. A refused `SendToGroup` then
        // gets `kRefused`, while a refused `MarkRead` gets 0, and both go out as errors.
        const int code = envelope.value("code").toInt(isMessage ? kRefused : 0);
        // The link id from the packet is returned so that the client can tell which conversation
        // the answer concerns.
        chat.connections.send(*from.socket, {code == kSendTip ? Command::Tip : Command::Error,
                                             {{"code", code},
                                              {"msg", envelope.value("msg")},
                                              {"chatlinkid", packet.body.value("chatlinkid")},
                                              {"t", chat.state.now()}}});
    }
}

} // namespace standin::chat
