/*
 * Builds the JSON that clients receive from the records of the chat state. Rows are made for one
 * viewer: the link, or the viewer's id, decides which ids, names, roles and read marks go in. Most
 * builders start from common keys and lay further ones over them, so the order of the overlays
 * decides which value wins. Lookups through the state may create a missing mailbox or link along
 * the way.
 */
#include "standin/chat/state/wire.h"

#include <QDateTime>

namespace standin::chat::wire {
namespace {

const QString kRecalledText = "消息已撤回";

// A key that is already present gets the new value, so the last overlay wins.
void overlay(QJsonObject& object, const QJsonObject& more) {
    for (auto entry = more.begin(); entry != more.end(); ++entry) {
        object.insert(entry.key(), entry.value());
    }
}

int roleOf(const Group& group, Id uid) {
    // 0 stands for someone outside the group, such as a sender who has since left; no `Role` has
    // that value.
    return group.has(uid) ? int(group.members.at(uid).role) : 0;
}

const Message* lastShown(const Link& link) {
    const auto& messages = link.thread->messages;
    // Goes from the newest message down and stops at the cleared mark, below which nothing can be
    // shown. With `clearedUpTo` 40 and messages 38, 41 and 42, of which the owner deleted 42, the
    // result is 41. If 41 were a hidden payload, the result would be null, and 38 would not be
    // looked at.
    for (auto entry = messages.rbegin(); entry != messages.rend() && entry->first > link.clearedUpTo; ++entry) {
        if (link.shows(entry->second) && entry->second.type != ContentType::HiddenPayload) {
            return &entry->second;
        }
    }
    return nullptr;
}

QJsonObject groupKeys(const Group& group, const Message& message, bool senderHasAvatar) {
    QJsonObject keys{{"groupid", group.id}, {"groupname", group.name}, {"grouprole", roleOf(group, message.sender)}};
    // Clients also take this key for the sender's picture when there is no other.
    if (senderHasAvatar) {
        keys["groupavator"] = group.avatar;
    }
    return keys;
}

QJsonObject pairKeys(ChatState& state, const Link& link, const Message& message) {
    // On the link of user 3 with user 7, a message from 3 has the receiver 7, and one from 7 has
    // the receiver 3.
    const Id receiver = message.sender == link.owner ? link.target.id : link.owner;
    // The read flag depends on how far the receiver has read, so for the owner's own messages the
    // other side's link is needed. Asking for it creates it if it is missing.
    const Link& received = receiver == link.owner ? link : state.link(receiver, toUser(link.owner));
    QJsonObject keys{{"touid", receiver}, {"readflag", flag(received.readUpTo >= message.mid)}};
    if (!state.namesRecipientOnly) {
        // This is the other person from the owner's side, whoever sent the message.
        keys["frienduid"] = link.target.id;
    }
    return keys;
}

} // namespace

QString text(const QJsonObject& object) {
    return QString::fromUtf8(compactJson(object));
}

// Uses the machine's local time zone. Message rows carry plain epoch milliseconds instead.
QString dateTime(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString("yyyy-MM-dd HH:mm:ss");
}

QString summary(const Message& message) {
    static const std::map<ContentType, QString> kLabels{
        {ContentType::File, "[文件]"},          {ContentType::Voice, "[语音]"}, {ContentType::Video, "[视频]"},
        {ContentType::Image, "[图片]"},         {ContentType::Card, "[名片]"},  {ContentType::VideoCall, "[视频通话]"},
        {ContentType::VoiceCall, "[语音通话]"},
    };
    // Checked before the type, so that a recalled picture is not still announced as one.
    if (message.recalled) {
        return kRecalledText;
    }
    const auto label = kLabels.find(message.type);
    // Types without a label show their content as it is. That suits text; `lastShown` already
    // passes over hidden payloads, whose raw content would otherwise appear here.
    return label == kLabels.end() ? message.content : label->second;
}

QJsonObject message(ChatState& state, const Link& link, const Message& message) {
    const Account& sender = state.person(message.sender);
    QJsonObject row{{"mid", message.mid},  {"chatlinkid", link.id},   {"uid", message.sender},
                    {"nick", sender.nick}, {"avatar", sender.avatar}, {"t", message.time}};
    // The group must still be in `groups`, or `at` throws; a dissolved one that is kept there
    // works. The avatar is tested on the account found above, so a sender whose account is gone
    // counts as having no picture.
    overlay(row, link.target.isGroup ? groupKeys(state.groups.at(link.target.id), message, !sender.avatar.isEmpty())
                                     : pairKeys(state, link, message));
    // Only the sender's own devices get the client id, by which they can match the row to what
    // they handed in.
    if (message.sender == link.owner && !message.clientId.isEmpty()) {
        row["clientmsgid"] = message.clientId;
    }
    // Returns before the content and the extra keys are added, so nothing of a recalled message
    // but its frame goes out. It is sent as a text, type 1, from the system.
    if (message.recalled) {
        overlay(row, {{"c", kRecalledText}, {"ct", 1}, {"sendbysys", 1}, {"recalled", true}});
        return row;
    }
    overlay(row, {{"c", message.content}, {"ct", int(message.type)}, {"sendbysys", flag(message.system)}});
    // Laid over last: an extra key with the name of an earlier one, such as "ct", replaces that
    // value.
    overlay(row, message.extra);
    return row;
}

QJsonObject conversation(ChatState& state, const Link& link) {
    // Null when everything is cleared, deleted or hidden. The entry then has an empty summary and
    // no "lastmsgid" key at all.
    const Message* last = lastShown(link);
    QJsonObject entry{{"id", link.id},
                      {"chatlinkid", link.id},
                      {"topflag", flag(link.pinned)},
                      {"msgfreeflag", flag(link.muted)},
                      {"notreadcount", link.unread},
                      {"sendtime", link.activeAt},
                      {"msgresume", last ? summary(*last) : QString()},
                      {"historyrevision", QString::number(link.thread->operations.size())}};
    if (last) {
        entry["lastmsgid"] = last->mid;
    }
    if (link.target.isGroup) {
        // Sets "chatlinkid" a second time, to the same value, since a group's link id is its
        // negated id.
        overlay(entry, groupConversation(state.groups.at(link.target.id), link.owner));
        return entry;
    }
    overlay(entry, {{"chatmode", 1},
                    {"uid", link.owner},
                    {"bizid", link.target.id},
                    {"name", state.nameFor(link.owner, link.target)},
                    {"avatar", state.person(link.target.id).avatar}});
    return entry;
}

// Needs no link, so it can also describe a group to someone who is not in it; that viewer gets the
// role 0.
QJsonObject groupConversation(const Group& group, Id viewer) {
    // The member count is cast because `QJsonValue` has no constructor for an unsigned size, and
    // the call would be ambiguous.
    return {{"chatlinkid", -group.id},
            {"chatmode", 2},
            {"uid", viewer},
            {"bizid", group.id},
            {"groupid", group.id},
            {"groupNo", group.number},
            {"name", group.name},
            {"avatar", group.avatar},
            {"linkflag", flag(group.has(viewer) && !group.dissolved)},
            {"status", group.suspended ? 2 : 1},
            {"grouprole", roleOf(group, viewer)},
            {"joinnum", qint64(group.members.size())},
            {"forbiddenflag", flag(group.allMuted)},
            {"msgfrequency", group.messageIntervalMs},
            {"stickerfrequency", group.stickerIntervalMs}};
}

QJsonObject group(const Group& group, Id viewer) {
    // A group keeps a single notice, so the array holds one entry or none.
    QJsonArray notices;
    if (group.notice) {
        // "istop" here and "noticeRoll" below are sent as 0 or 1 directly, without going through
        // `flag`.
        notices.append(QJsonObject{{"id", group.notice->id},
                                   {"content", group.notice->content},
                                   {"istop", int(group.notice->top)},
                                   {"updatetime", dateTime(group.notice->time)}});
    }
    return {{"id", group.id},
            {"groupid", group.id},
            {"groupNo", group.number},
            {"name", group.name},
            {"avatar", group.avatar},
            {"intro", group.intro},
            {"owneruid", group.owner},
            {"joinnum", qint64(group.members.size())},
            {"grouprole", roleOf(group, viewer)},
            {"status", group.suspended ? 2 : 1},
            {"applyflag", flag(group.membersMayInvite)},
            {"joinmode", flag(group.joinNeedsReview)},
            {"forbiddenflag", flag(group.allMuted)},
            {"friendflag", flag(group.membersMayBefriend)},
            {"isOpenMemberNum", flag(group.showsMembers)},
            {"noticeRoll", int(group.noticeRolls)},
            {"msgfrequency", group.messageIntervalMs},
            {"stickerfrequency", group.stickerIntervalMs},
            {"groupNotices", notices}};
}

QJsonObject member(ChatState& state, const Group& group, Id uid) {
    // The user must be a member, or `at` throws.
    const Member& member = group.members.at(uid);
    const Account& person = state.person(uid);
    // The stored mute stays `Timed` after it has run out, so the current state is worked out here.
    // A mute of 60 seconds set at 1000000 ms reads as `None` from 1060000 ms on, and its duration
    // is then sent as 0. While it lasts, the duration is the full length, not the time left.
    const Mute mute = member.muteAt(state.now());
    return {{"uid", uid},
            {"groupid", group.id},
            {"nick", person.nick},
            {"avatar", person.avatar},
            {"grouprole", int(member.role)},
            {"forbiddenflag", int(mute)},
            {"forbiddenduration", mute == Mute::Timed ? member.muteSeconds : 0},
            {"privileged", person.privileged}};
}

QJsonObject contact(ChatState& state, Id viewer, Id uid) {
    const Account& person = state.person(uid);
    QJsonObject entry{
        {"uid", uid}, {"nick", person.nick}, {"avatar", person.avatar}, {"privileged", person.privileged}};
    const auto& friends = state.mailbox(viewer).friends;
    // Someone who is not a friend gets neither key, whereas a friend without a remark gets an
    // empty one.
    if (const auto found = friends.find(uid); found != friends.end()) {
        overlay(entry, {{"remarkname", found->second.remark}, {"labelids", idList(found->second.labels)}});
    }
    return entry;
}

Draft card(ChatState& state, Id sender, Target subject) {
    QJsonObject payload{{"cardtype", subject.isGroup ? 2 : 1}, {"bizid", subject.id}, {"shareFromUid", sender}};
    if (subject.isGroup) {
        // Refuses a group that is unknown or dissolved, but does not ask whether the sender is a
        // member.
        const Group& group = state.group(subject.id);
        overlay(payload, {{"bizname", group.name}, {"bizavatar", group.avatar}});
    } else {
        // Uses `requirePerson` instead of `person`, so the placeholder for a gone account does not
        // end up on a card.
        const Account& person = state.requirePerson(subject.id);
        overlay(payload, {{"bizname", person.nick}, {"bizavatar", person.avatar}});
    }
    // The client id and the time stay unset, so unless the caller fills them in, the message has
    // no client id and is dated now.
    return {.type = ContentType::Card, .content = text(payload)};
}

} // namespace standin::chat::wire
