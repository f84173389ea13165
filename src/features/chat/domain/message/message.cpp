/*
 * Reads messages from JSON, writes them back and judges what kind of message they are.
 * fromServerJson removes the local file path and leaves the rest to fromJson, which settles the
 * mid, text and declared type before it fills the fields. Those fields sit in a shared block, and
 * copyWith builds a new message from a changed copy of them instead of altering the block. The raw
 * map travels along, because the checks at the end read flags that have no field.
 */
#include "features/chat/domain/message/message.h"

#include "base/clock.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/record_support.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace quorvia {
namespace {

constexpr AliasKeys kSenderUidKeys = {"uid",    "fromuid", "fromUid", "senduid", "sendUid",
                                      "srcuid", "srcUid",  "userid",  "userId",  "f"};
// The order is the preference: "fromnick" beats "name", and a remark name is taken only where
// nothing else is present.
constexpr AliasKeys kSenderNameKeys = {"fromnick", "fromNick",  "nick",      "srcnick",    "srcNick",    "sendnick",
                                       "sendNick", "groupnick", "groupNick", "senderName", "sendername", "username",
                                       "userName", "name",      "actname",   "actName",    "remarkname", "remarkName"};
constexpr AliasKeys kAvatarKeys = {"avatar",       "fromavatar",   "fromAvatar", "sendavatar",
                                   "sendAvatar",   "srcavatar",    "srcAvatar",  "groupavator",
                                   "groupavatar",  "groupAvatar",  "useravatar", "userAvatar",
                                   "senderAvatar", "senderavatar", "actavatar",  "actAvatar"};

/// The current time in microseconds, moved on where that would repeat an id.
QString generatedLocalId() {
    static std::mutex mutex;
    static qint64 last = 0;
    // Reading and raising the last id must be one step, or two threads could be given the same
    // one.
    const std::scoped_lock lock(mutex);
    // If the clock says 500 twice, the ids are 500 and 501; if it is then set back to 400, the
    // next is 502.
    last = std::max<qint64>(last + 1, Clock::current().now().time_since_epoch().count());
    return QString::number(last);
}

QString localIdOf(const Json& map, const std::optional<QString>& mid) {
    if (QString clientId = clientMessageIdOf(map); !clientId.isEmpty()) {
        return clientId;
    }
    // The server's id is preferred to a generated one, since it stays the same when the message is
    // read again.
    return mid ? *mid : generatedLocalId();
}

/// The system sends these in its own name, yet they are shown as bubbles.
bool isBubbleFromSystem(qint64 type) {
    return type == 18 || type == 20;
}

bool hasSystemMarker(const Json& raw) {
    constexpr std::array<QStringView, 4> kEventWords = {u"system", u"notice", u"msgback", u"recall"};
    // Only the first present key is examined. It is lowered to suit the event words, which may
    // stand anywhere in it, so "group_notice" counts.
    const QString event = firstText(raw, {"cmd", "command", "event", "msgtype", "type"}).toLower();
    return firstNullableText(raw, {"sysmsgkey", "sysMsgKey", "sysmsgKey"}) ||
           std::ranges::any_of(kEventWords, [&event](QStringView word) { return event.contains(word); }) ||
           boolValue(raw["system"]) || boolValue(raw["isSystem"]);
}

} // namespace

KivMessage::KivMessage() : KivMessage(Fields()) {}

KivMessage::KivMessage(Fields fields) {
    auto shared = std::make_shared<Shared>();
    shared->fields = std::move(fields);
    _shared = std::move(shared);
}

KivMessage KivMessage::fromJson(const Json& map, const QString& fallbackChatlinkid) {
    const std::optional<QString> mid = firstNullableText(map, {"mid", "id", "msgid"});
    const QString text = firstText(map, {"c", "html", "msgresume", "content"});
    const int declaredType = clampToInt(firstInt(map, {"ct", "contenttype", "msgtype", "type"}, ContentType::kText));
    // The declared type may still change: normalizedMessageType corrects a text whose payload is
    // media. The fallback link id goes through firstText too, which trims it and empties a "null".
    return KivMessage({
        .localId = localIdOf(map, mid),
        .chatlinkid = firstText(map, kLinkIdKeys, firstText({fallbackChatlinkid})),
        .text = text,
        .senderUid = firstText(map, kSenderUidKeys),
        .senderName = firstText(map, kSenderNameKeys),
        .contentType = normalizedMessageType(map, text, declaredType),
        .mid = mid,
        .avatar = firstNullableText(map, kAvatarKeys),
        .localFilePath = nullableText(map["localFilePath"]),
        .time = firstText(map, {"t", "time", "sendtime", "createtime"}),
        .isLocal = boolValue(map["isLocal"]),
        .sending = boolValue(map["sending"]),
        .recalled = boolValue(map["recalled"]) || firstText(map, {"localStatus", "status"}) == u"recalled",
        .raw = stringKeyMap(map),
    });
}

KivMessage KivMessage::fromServerJson(const Json& map, const QString& fallbackChatlinkid) {
    // The path is removed from a copy, so the caller's map stays whole. As the raw map is taken
    // from that copy, toStoredJson cannot bring the path back from there.
    return fromJson(Json(map).remove("localFilePath"), fallbackChatlinkid);
}

Json KivMessage::toStoredJson() const {
    Json stored = raw();
    // "localId", "c" and "uid" are the spellings that fromJson tries first, so a present value
    // written here wins over an older one under another spelling in the raw map.
    stored.set("localId", localId()).set("chatlinkid", chatlinkid()).set("c", text()).set("uid", senderUid());
    setIfGiven(stored, "fromnick", unlessEmpty(senderName()));
    stored.set("ct", contentType());
    setIfGiven(stored, "mid", mid());
    setIfGiven(stored, "avatar", avatar());
    setIfGiven(stored, "localFilePath", localFilePath());
    stored.set("time", time()).set("isLocal", isLocal()).set("sending", sending()).set("recalled", recalled());
    return stored;
}

KivMessage KivMessage::copyWith(Json raw, const Changes& changes) const {
    // The ids, the link id and isLocal always carry over. The fields are not read again from the
    // new raw map, so a flag changed only there is seen by checks such as messageSendFailed but
    // not by the accessors.
    Fields next = fields();
    next.raw = std::move(raw);
    replaceIfGiven(next.text, changes.text);
    replaceIfGiven(next.senderUid, changes.senderUid);
    replaceIfGiven(next.senderName, changes.senderName);
    replaceIfGiven(next.contentType, changes.contentType);
    replaceIfGiven(next.avatar, changes.avatar);
    replaceIfGiven(next.localFilePath, changes.localFilePath);
    replaceIfGiven(next.time, changes.time);
    replaceIfGiven(next.sending, changes.sending);
    replaceIfGiven(next.recalled, changes.recalled);
    return KivMessage(std::move(next));
}

qint64 KivMessage::timeRank() const {
    // The qualified name is needed to reach the free function, which the member of the same name
    // hides.
    return _shared->timeRank.get([this] { return quorvia::timeRank(time()); });
}

QString clientMessageIdOf(const Json& map) {
    // The result is empty when the map names no such id; localIdOf and favoriteMessageKey both
    // test for that.
    return firstText(map, {"localId", "clientmsgid", "clientMsgId", "clientMessageId"});
}

bool isSystemMessage(const KivMessage& message) {
    if (message.recalled()) {
        return true;
    }
    const Json& raw = message.raw();
    // A system sender settles the matter here, and the markers below are not consulted.
    if (firstInt(raw, {"sendbysys", "sendBySys", "sendBySystem"}) == 1) {
        return !isBubbleFromSystem(firstInt(raw, {"ct", "contenttype", "contentType"}));
    }
    if (hasSystemMarker(raw)) {
        return true;
    }
    // The wording counts only without a sender, so a user who types the same words still gets a
    // bubble.
    return message.senderUid().isEmpty() &&
           (message.text().contains(u"撤回了一条消息") || message.text().contains(u"你们已经是好友"));
}

bool messageSendFailed(const KivMessage& message) {
    return boolValue(message.raw()["failed"]);
}

bool isOwnUnsentMessage(const KivMessage& message, const QString& ownUid) {
    // An empty own uid must be ruled out, or it would match a message without a sender.
    return message.isLocal() && !message.mid() && !ownUid.isEmpty() && message.senderUid() == ownUid &&
           !isSystemMessage(message);
}

} // namespace quorvia
