/*
 * Converts the server's message maps into KivMessage objects, filters notices by the enterprise's
 * flags and builds list entries for conversations not yet known. Live packets and history rows
 * share readMessage, so a group's messages get the same link id on both paths. The later steps
 * rely on that: provisionalChatFor tells group from peer by the group id or the link's leading
 * "-". Everything is computed from the arguments, with no state kept between calls.
 */
#include "features/chat/data/controller/rules/message_intake.h"

#include "base/text.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/domain/record_support.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quorvia {
namespace {

constexpr AliasKeys kGroupIdKeys = {"groupid", "groupId", "g"};
/// Where a message body holds what was written.
constexpr AliasKeys kContentKeys = {"c", "html", "content"};

// Ties a system key to the flag that permits its notice. The flag is a pointer to member, so the
// table is constant and is applied to whichever FeatureFlags the caller passes.
struct NoticeSwitch {
    QStringView systemKey;
    bool FeatureFlags::* isShown;
};

// Keys must be written in lower case, because systemKeyOf lowers what it reads before the exact
// comparison. Several keys may share a flag: a recall by a member and one by a manager are
// switched together.
constexpr auto kNoticeSwitches = std::to_array<NoticeSwitch>({
    {u"msgback", &FeatureFlags::isOpenBackMsgNotify},
    {u"managermsgback", &FeatureFlags::isOpenBackMsgNotify},
    {u"join", &FeatureFlags::isOpenGroupApplyNotify},
    {u"create", &FeatureFlags::isOpenGroupApplyNotify},
    {u"reviewopen", &FeatureFlags::isOpenGroupReviewNotify},
    {u"reviewclose", &FeatureFlags::isOpenGroupReviewNotify},
    {u"ownerchange", &FeatureFlags::isOpenGroupUpdateManagerNotify},
    {u"updatename", &FeatureFlags::isOpenUpdateGroupNameNotify},
    {u"updatenotice", &FeatureFlags::isOpenUpdateGroupNoticeNotify},
    {u"operkick", &FeatureFlags::isOpenKickNotice},
    {u"tokick", &FeatureFlags::isOpenKickNotice},
});

QString systemKeyOf(const Json& raw) {
    return firstText(raw, {"sysmsgkey", "sysMsgKey", "sysmsgKey"}).toLower();
}

bool readsLikeRecallNotice(const KivMessage& message) {
    const QString text = trim(message.text());
    // The text alone is not enough: the system mark must be 1 too, so that a user who types the
    // same words is not silenced.
    return (text == kRecalledText || text.contains(u"撤回了一条消息")) &&
           firstInt(message.raw(), {"sendbysys", "sendBySys", "sendBySystem"}) == 1;
}

QString serverLinkIdOf(const Json& body) {
    return firstText(body, {"chatlinkid", "chatLinkId", "chatLinkID", "serverChatlinkid"});
}

/// A group's message goes by the group's link id, not by the member's own that the server states.
KivMessage readMessage(Json body, bool isGroup, const QString& presumedLink) {
    const QString groupid = firstText(body, kGroupIdKeys);
    // Either sign makes it a group message: the caller's knowledge or a group id in the body.
    if (isGroup || !groupid.isEmpty()) {
        // Must be read before chatlinkid is overwritten below, or the server's own link id would
        // be lost. With group 88 and a stated link of 900, serverChatlinkid becomes 900 and
        // chatlinkid becomes the link id of group 88.
        const QString serverLink = serverLinkIdOf(body);
        setIfGiven(body, "serverChatlinkid", unlessEmpty(serverLink));
        // Without a group id the link presumed by the caller comes before the server's, which is
        // used just when nothing was presumed.
        body.set("chatlinkid", groupid.isEmpty() ? firstText({presumedLink, serverLink}) : groupLinkId(groupid));
        setIfGiven(body, "groupid", unlessEmpty(positiveId(groupid)));
    }
    return KivMessage::fromServerJson(body, presumedLink);
}

/// The keys of a message body that a conversation made from it keeps. What was written stays with the message:
/// the summary speaks for it, and follows a recall or an edit where a copy would not.
Json conversationKeysOf(const KivMessage& message) {
    Json keys = message.raw();
    for (const Key key : kContentKeys) {
        keys.remove(key);
    }
    return keys;
}

/// Whom a message went to. The bare "uid" that the peer keys end with is its sender.
QString recipientOf(Json raw) {
    raw.remove("uid");
    return peerUidOf(raw);
}

KivChat provisionalPeerChat(const KivMessage& message, const QString& ownUid, const QList<KivContact>& contacts) {
    const QString link = trim(message.chatlinkid());
    const Json& raw = message.raw();
    // The sender keys of a message that the user sent from elsewhere describe the user; its peer is its recipient.
    // A recipient that is the user is the peer only when no other key names one: a note to oneself.
    const bool isOwn = message.senderUid() == ownUid;
    const KivMessage fromPeer = isOwn ? KivMessage() : message;
    const QString recipient = isOwn ? recipientOf(raw) : QString();
    // With own uid 7, a message from 12 gives peer 12 by its sender, and one sent to 12 gives 12
    // by its recipient. One sent to 7 first looks for a friend uid and falls back to 7 at the very
    // end.
    const QString peer = firstText({fromPeer.senderUid(), recipient == ownUid ? QString() : recipient,
                                    firstText(raw, {"frienduid", "friendUid"}), recipient});
    const auto found = std::ranges::find(contacts, peer, &KivContact::uid);
    const KivContact contact = found == contacts.end() ? KivContact() : *found;

    // The raw map repeats link, mode and peer, because readers such as those in chat_identity also
    // look there.
    Json chatRaw = conversationKeysOf(message).with({{"chatlinkid", link}, {"chatmode", ChatMode::kOneToOne}});
    setIfGiven(chatRaw, "peerUid", unlessEmpty(peer));
    return KivChat({
        .id = link,
        .name = firstText({contact.name, fromPeer.senderName(), nameFromId(u"UID "_s, peer, u"新会话"_s)}),
        .chatlinkid = link,
        .peerUid = unlessEmpty(peer),
        .avatar = unlessEmpty(firstText({contact.avatar, fromPeer.avatar()})),
        .raw = chatRaw,
    });
}

KivChat provisionalGroupChat(const KivMessage& message, const QString& groupid, const QList<KivGroup>& groups) {
    const QString stated = trim(message.chatlinkid());
    const QString link = groupLinkId(groupid);
    const Json& raw = message.raw();
    const auto found =
        std::ranges::find(groups, groupid, [](const KivGroup& group) { return positiveId(group.groupid); });
    const KivGroup group = found == groups.end() ? KivGroup() : *found;
    // The stated link counts as the server's only if it lacks the leading "-"; otherwise it is the
    // group's link and says nothing new.
    const std::optional<QString> serverLink = unlessEmpty(
        firstText(raw, {"serverChatlinkid", "serverChatLinkId"}, stated.startsWith(u'-') ? QString() : stated));

    Json chatRaw =
        conversationKeysOf(message).with({{"chatlinkid", link}, {"groupid", groupid}, {"chatmode", ChatMode::kGroup}});
    setIfGiven(chatRaw, "serverChatlinkid", serverLink);
    return KivChat({
        .id = link,
        .name = firstText({group.name, raw["groupname"], raw["groupName"], nameFromId(u"群 "_s, groupid, u"新群聊"_s)}),
        .chatlinkid = link,
        .isGroup = true,
        .serverChatlinkid = serverLink,
        .groupid = groupid,
        .avatar = unlessEmpty(firstText({group.avatar, raw["groupavator"], raw["groupAvatar"], raw["avatar"]})),
        .raw = chatRaw,
    });
}

} // namespace

KivMessage messageFromPacket(const ImPacket& packet, const QString& openChatlinkid) {
    // The message sits either under "data" or directly in the packet body.
    const Json& body = packet.body["data"].isObject() ? packet.body["data"] : packet.body;
    const QString ownLink = serverLinkIdOf(body);
    // Only a group link from the body is passed on as the presumed one. For a group packet without
    // a group id, any other stated link therefore yields to the open conversation's, and counts
    // just when none is open.
    return readMessage(body, packet.command == ImCommand::kGroupMessage,
                       ownLink.startsWith(u'-') ? ownLink : openChatlinkid);
}

KivMessage messageFromHistoryRow(const Json& row, const KivChat& chat) {
    // A row need not say that it belongs to a group; the conversation it was requested for
    // decides.
    return readMessage(row, chat.isGroup(), chat.chatlinkid());
}

KivMessage localSystemTip(const Json& body, const QString& text, const QString& chatlinkid, Instant now) {
    // These keys replace those of the packet. With sendbysys at 1, a tip that reads like a recall
    // also falls under the recall flag in isSuppressedNotification.
    Json tip = body.with({{"c", text}, {"ct", ContentType::kText}, {"sendbysys", 1}, {"system", true}});
    // A time that the packet brought is kept, so the tip takes its place by the server's time and
    // not by that of its arrival here.
    if (firstText(tip, {"t", "time"}).isEmpty()) {
        tip.set("t", toIsoText(now, TimeZone::local));
    }
    return KivMessage::fromServerJson(tip, chatlinkid);
}

QStringList incomingRecallMessageIds(const Json& raw) {
    const Json body = mergedOperationBody(raw);
    // Either sign is enough: the recall code, or a system key containing "msgback", which covers
    // "managermsgback" too.
    if (firstInt(body, {"oper", "opercode", "operCode", "operation"}) != MessageOper::kRecall &&
        !systemKeyOf(body).contains(u"msgback")) {
        return {};
    }
    // Hands over just the fields that name the affected messages. Passing the whole body would let
    // the notice's own id in among the withdrawn ones.
    return operationMessageIds(Json::object({{"operbizdata", body.firstOf({"operbizdata", "operBizData"})},
                                             {"bizdata", body.firstOf({"bizdata", "bizData"})},
                                             {"messageId", body["messageId"]},
                                             {"messageIds", body["messageIds"]}}),
                               true);
}

bool isSuppressedNotification(const KivMessage& message, const FeatureFlags& flags) {
    // The wording is checked besides the key, so a recall notice without a system key is hidden as
    // well when the flag is off.
    if (message.contentType() == ContentType::kSystemPayload ||
        (!flags.isOpenBackMsgNotify && readsLikeRecallNotice(message))) {
        return true;
    }
    const QString key = systemKeyOf(message.raw());
    if (const auto rule = std::ranges::find(kNoticeSwitches, QStringView(key), &NoticeSwitch::systemKey);
        rule != kNoticeSwitches.end()) {
        // An exact match is final: its flag alone decides, and the looser test below is not
        // reached.
        return !(flags.*(rule->isShown));
    }
    // Keys about muting are matched by a part of the key, so "groupmute" would be hidden while the
    // flag is off. A message without a system key contains neither word and is shown.
    return (key.contains(u"forbidden") || key.contains(u"mute")) && !flags.isOpenGroupForbiddenNotify;
}

KivChat::Changes summaryChangesFor(const KivMessage& message, Instant now) {
    return {.lastMessage = messageSummaryText(message),
            .rawUpdates = message.mid() ? Json::object({{"lastmsgid", *message.mid()}}) : Json(),
            .time = message.time().isEmpty() ? sortTimeText(now) : message.time()};
}

std::optional<KivChat> provisionalChatFor(const KivMessage& message, const QString& ownUid,
                                          const QList<KivContact>& contacts, const QList<KivGroup>& groups) {
    const QString link = trim(message.chatlinkid());
    // The link becomes the new entry's id, so "0" is refused like an empty one: unrelated messages
    // would otherwise share an entry.
    if (link.isEmpty() || link == u"0") {
        return std::nullopt;
    }
    // A group link is enough without a group id key: "-88" leads to group 88, while a link of 900
    // without such a key makes a one-to-one conversation.
    const QString groupid =
        positiveId(firstText(message.raw(), kGroupIdKeys, link.startsWith(u'-') ? link : QString()));
    return groupid.isEmpty() ? provisionalPeerChat(message, ownUid, contacts)
                             : provisionalGroupChat(message, groupid, groups);
}

} // namespace quorvia
