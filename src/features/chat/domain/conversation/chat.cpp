/*
 * Reads a conversation from a map whose keys come in many spellings, and keeps it as an immutable
 * record behind a shared pointer. `fromJson` settles the fields, then the `Shared` constructor
 * derives the link id and the two flags from them, so later calls only read members. A change goes
 * through `copyWith`, which copies the fields, writes the new values into the raw map too and
 * builds a fresh record, so that the derived values are worked out again. The sort rank waits
 * until it is first asked for.
 */
#include "features/chat/domain/conversation/chat.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <algorithm>
#include <utility>

namespace quorvia {
namespace {

constexpr int kSuspendedStatus = 2;

constexpr AliasKeys kNameKeys = {"name",      "remarkname", "nick",     "tonicks",
                                 "groupname", "groupName",  "chatname", "chatName"};
constexpr AliasKeys kActivityTimeKeys = {"chatuptime", "chatUpdateTime", "sendtime",   "sendTime",  "time",
                                         "createtime", "createTime",     "updatetime", "updateTime"};
constexpr AliasKeys kWireLinkIdKeys = {"chatlinkid",   "chatLinkId",     "chatLinkID",     "chatLinkid", "imChatlinkid",
                                       "imChatLinkId", "conversationid", "conversationId", "chatid",     "chatId",
                                       "sessionid",    "sessionId",      "linkid",         "linkId",     "cid"};

// Only a group's system payload gives an empty preview; a one-to-one chat with the same message
// type keeps its text.
QString lastMessageOf(const Json& map, bool isGroup) {
    if (isGroup && firstInt(map, {"msgtype", "contenttype", "ct"}) == ContentType::kSystemPayload) {
        return {};
    }
    return firstText(map, {"msgresume", "lastmsg", "lastMessage", "content"});
}

// The field goes before the raw keys, and a link that starts with "-" comes last. That one is
// returned with its dash, which is why `groupLinkId` takes the id through `positiveId` before it
// adds its own.
QString statedGroupId(const KivChat::Fields& chat) {
    const Json& raw = chat.raw;
    return firstText({chat.groupid, raw["groupid"], raw["groupId"], raw["bizid"], raw["bizId"],
                      chat.chatlinkid.startsWith(u'-') ? chat.chatlinkid : QString()});
}

/// Servers write 0 for a link that does not exist yet.
std::optional<QString> usableLinkId(const Json& candidate) {
    // Trimmed before the comparison, so " 0 " also counts as no link.
    const QString linkId = trim(candidate.textOr());
    return linkId == u"0" ? std::nullopt : unlessEmpty(linkId);
}

QString wireLinkIdOf(const KivChat::Fields& chat) {
    // A group with a known id is addressed by that id, whatever other link its map states.
    if (const QString groupid = chat.isGroup ? statedGroupId(chat) : QString(); !groupid.isEmpty()) {
        return groupLinkId(groupid);
    }
    for (const Json& field : {Json(chat.chatlinkid), Json(chat.serverChatlinkid)}) {
        if (const std::optional<QString> linkId = usableLinkId(field)) {
            return *linkId;
        }
    }
    for (const Key key : kWireLinkIdKeys) {
        if (const std::optional<QString> linkId = usableLinkId(chat.raw[key])) {
            return *linkId;
        }
    }
    // By now no link was usable. `fromJson` fills the id with the peer's uid or the name in that
    // case, so either can come out here.
    return usableLinkId(chat.id).value_or(QString());
}

// Takes the latest of all the times, so one stale key cannot hold a chat back: ranks of 100 and
// 250 give 250.
qint64 chatSortRank(const KivChat::Fields& chat) {
    qint64 latest = timeRank(chat.time);
    for (const Key key : kActivityTimeKeys) {
        latest = std::max(latest, timeRank(chat.raw[key]));
    }
    // Without a positive time the chat ranks by a message id, which is on another scale than the
    // times.
    return latest > 0 ? latest : firstInt(chat.raw, {"lastmsgid", "lastMsgId", "msgid", "mid", "id"});
}

} // namespace

// Members are initialized in the order of their declaration, so `fields` must stay first in
// `Shared`: the others read it after `given` has been moved from. A flag is set only by 1.
KivChat::Shared::Shared(Fields given)
    : fields(std::move(given)),
      wireLinkId(wireLinkIdOf(fields)),
      muted(firstInt(fields.raw, {"msgfreeflag", "msgFreeFlag"}) == 1),
      pinned(firstInt(fields.raw, {"topflag", "topFlag"}) == 1) {}

// A default chat gets a `Shared` of its own, so its accessors have fields to read. Two default
// chats compare unequal, since equality compares the pointers.
KivChat::KivChat() : KivChat(Fields()) {}

KivChat::KivChat(Fields fields) : _shared(std::make_shared<Shared>(std::move(fields))) {}

KivChat KivChat::fromJson(const Json& map) {
    const bool isGroup = isGroupChatPayload(map);
    const QString groupid = isGroup ? groupIdOf(map) : QString();
    const QString peerUid = isGroup ? QString() : peerUidOf(map);
    const QString statedLinkId = firstText(map, kLinkIdKeys, firstText(map, {"id"}));
    // A known group id overrides the stated link: id 12 gives "-12". A group without an id keeps
    // the link it stated.
    const QString chatlinkid = groupid.isEmpty() ? statedLinkId : groupLinkId(groupid);
    const QString name =
        firstText(map, kNameKeys, nameFromId(u"群 "_s, groupid, nameFromId(u"UID "_s, peerUid, u"未命名会话"_s)));
    // A stated link that starts with "-" is a group's, so it is not kept as `serverChatlinkid`.
    return KivChat({
        .id = firstText({chatlinkid, peerUid, name}),
        .name = name,
        .chatlinkid = chatlinkid,
        .isGroup = isGroup,
        .serverChatlinkid = statedLinkId.startsWith(u'-') ? std::nullopt : unlessEmpty(statedLinkId),
        .groupid = unlessEmpty(groupid),
        .peerUid = unlessEmpty(peerUid),
        .avatar = firstNullableText(map, kChatAvatarKeys),
        .lastMessage = lastMessageOf(map, isGroup),
        .time = firstText(map, {"t", "time", "sendtime", "createtime", "updatetime"}),
        .unread = unreadCount(map),
        .raw = stringKeyMap(map),
    });
}

Json KivChat::toStoredJson() const {
    Json stored = raw().with({{"id", id()},
                              {"name", name()},
                              {"chatlinkid", chatlinkid()},
                              {"chatmode", isGroup() ? ChatMode::kGroup : ChatMode::kOneToOne}});
    setIfGiven(stored, "serverChatlinkid", serverChatlinkid());
    setIfGiven(stored, "groupid", groupid());
    setIfGiven(stored, "peerUid", peerUid());
    setIfGiven(stored, "avatar", avatar());
    stored.set("msgresume", lastMessage()).set("sendtime", time()).set("notreadcount", unread());
    return stored;
}

KivChat KivChat::copyWith(const Changes& changes) const {
    Fields next = fields();
    replaceIfGiven(next.lastMessage, changes.lastMessage);
    replaceIfGiven(next.time, changes.time);
    replaceIfGiven(next.unread, changes.unread);
    // The updates go in before the canonical keys below, so a field wins over an update of the
    // same key: `notreadcount` 5 in the updates with `unread` 0 leaves 0 in the raw map.
    for (const auto& [key, value] : changes.rawUpdates.members()) {
        next.raw.set(key, value);
    }
    // Other time keys in the raw map keep their values and still count in `chatSortRank`, so an
    // earlier time need not lower the rank.
    next.raw.set("msgresume", next.lastMessage).set("sendtime", next.time).set("updatetime", next.time);
    next.raw.set("notreadcount", next.unread);
    return KivChat(std::move(next));
}

qint64 KivChat::sortRank() const {
    return _shared->sortRank.get([this] { return chatSortRank(fields()); });
}

// May differ from `chatlinkid()`, which is the bare field and can be empty or 0 where this one has
// found another source.
QString chatlinkidOf(const KivChat& chat) {
    return chat._shared->wireLinkId;
}

bool chatIsMuted(const KivChat& chat) {
    return chat._shared->muted;
}

bool chatIsPinned(const KivChat& chat) {
    return chat._shared->pinned;
}

int groupStatusOf(const KivChat& chat) {
    return clampToInt(firstInt(chat.raw(), {"status", "groupstatus", "groupStatus"}));
}

// The group test comes first because a one-to-one chat's map may carry a `status` with another
// meaning.
bool groupIsSuspended(const KivChat& chat) {
    return chat.isGroup() && groupStatusOf(chat) == kSuspendedStatus;
}

QString groupLinkId(const QString& groupid) {
    return u'-' + positiveId(groupid);
}

} // namespace quorvia
