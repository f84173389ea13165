/*
 * Builds favorites from stored JSON, from server JSON or from a message at hand, and writes them
 * back to JSON. Both JSON paths run through readFavorite and differ only in the message reader
 * they pass: it completes the content, has the message read from it and then derives the key for
 * duplicates. A favorite made from a message gets its key from the same function, so keys of
 * either origin can be compared. The sticker functions look into the payload of the favorite's
 * message.
 */
#include "features/chat/domain/message/favorite.h"

#include "base/clock.h"
#include "base/text.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/epoch_time.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/domain/record_support.h"

namespace quorvia {
namespace {

// An epoch number with fewer characters is taken as seconds: 1700000000 has 10, 1700000000000 has
// 13.
constexpr qsizetype kMillisecondsLength = 13;

int categoryOf(int contentType) {
    const bool isOwnCategory =
        contentType == ContentType::kVoice || contentType == ContentType::kVideo || contentType == ContentType::kImage;
    return isOwnCategory ? contentType : ContentType::kText;
}

/// The server numbers the kinds of favorite in its own way.
int favoriteTypeCode(int contentType) {
    switch (contentType) {
    case ContentType::kImage:
        return 2;
    case ContentType::kVoice:
        return 3;
    case ContentType::kVideo:
        return 4;
    // Text goes out as 1, and so does every type without a number of its own.
    default:
        return 1;
    }
}

/// Possibly empty.
Json favoriteContentMap(const Json& favorite) {
    const Json& content = favorite["content"];
    // The content may be a map or the JSON text of one, which is the form toStoredJson writes.
    // Text that does not parse, or that holds something other than a map, gives an empty map.
    return content.isObject() ? content : stringKeyMap(Json::parse(content.textOr()).value_or(Json()));
}

/// The content, completed with what only the favorite around it says.
Json messageMapOf(const Json& favorite, Json content, int category, const QString& chatlinkid) {
    // Only a missing type is filled in. Without a category, 0 becomes text here, which still lets
    // the message reader recognise media by its payload.
    if (!content.contains("ct")) {
        content.set("ct", categoryOf(category));
    }
    if (!content.contains("c")) {
        content.set("c", firstText(favorite, {"text", "title"}));
    }
    // readFavorite prefers the content's own link id when it picks this one, so a different id
    // stated there is not overwritten.
    setIfGiven(content, "chatlinkid", unlessEmpty(chatlinkid));
    return content;
}

/// The local id is passed apart, since a generated one differs at every reading and identifies nothing.
QString favoriteMessageKey(const KivMessage& message, const QString& localId, const QString& chatlinkid) {
    // The prefixes keep the two kinds of id apart: a mid of 42 and a local id of 42 give "mid:42"
    // and "local:42".
    if (message.mid()) {
        return u"mid:"_s + *message.mid();
    }
    if (!localId.isEmpty()) {
        return u"local:"_s + localId;
    }
    // Without any id, two messages with the same chat, sender, time and text count as one.
    return QStringList{chatlinkid, message.senderUid(), message.time(), message.text()}.join(u':');
}

IsoTime favoriteTime(const Json& favorite) {
    const Instant now = Clock::current().now();
    QString text = firstText(favorite, {"createdAt", "create_time", "createTime", "time"});
    if (const std::optional<qint64> number = parseInteger(text)) {
        const EpochUnit unit = text.size() < kMillisecondsLength ? EpochUnit::seconds : EpochUnit::milliseconds;
        // A number beyond the calendar gives the current time, as does a text below that cannot be
        // read, so a favorite has a creation time in every case.
        return {fromEpochNumber(*number, unit).value_or(now)};
    }
    // Dates written with slashes are brought to the dashes of the ISO form before parsing.
    return parseIsoTime(text.replace(u'/', u'-')).value_or(IsoTime{now});
}

KivFavorite readFavorite(const Json& map, KivMessage (&readMessage)(const Json&, const QString&)) {
    const Json content = favoriteContentMap(map);
    const int category = clampToInt(intValue(map["category"]));
    const QString chatlinkid =
        firstText({content["chatlinkid"], content["chatLinkId"], map["chatlinkid"], map["chatLinkId"]});
    // The message has to be read before the key is derived, because the key may need its mid,
    // sender, time and text.
    const KivMessage message = readMessage(messageMapOf(map, content, category, chatlinkid), chatlinkid);
    const QString remoteId = firstText(map, {"remoteId", "id", "cid"});
    // A key stated in the map wins over a derived one, so a stored favorite keeps its identity
    // when it is read again.
    const QString messageKey =
        firstText(map, {"messageKey"}, favoriteMessageKey(message, clientMessageIdOf(content), chatlinkid));
    // A category of 0 means that the map gave no usable one, and the type found for the message is
    // used instead.
    return {
        .id = firstText({map["localId"], map["favoriteId"], remoteId, messageKey}),
        .remoteId = remoteId,
        .messageKey = messageKey,
        .message = message,
        .chatlinkid = chatlinkid,
        .chatName = firstText(map, {"chatName", "fromName", "title"}),
        .fromType = clampToInt(firstInt(map, {"fromType", "from_type"})),
        .fromId = firstText(map, {"fromId", "from_id"}),
        .category = category != 0 ? category : categoryOf(message.contentType()),
        .createdAt = favoriteTime(map),
        .localOnly = boolValue(map["localOnly"]),
        .raw = stringKeyMap(map),
    };
}

QString sourceIdOf(const KivMessage& message, const KivChat& chat, QString chatlinkid) {
    if (!chat.isGroup()) {
        // The sender comes last, since for a message that the user sent it names the user and not
        // the peer.
        return firstText({chat.peerUid(), message.raw()["touid"], message.senderUid()});
    }
    // The link id is a copy, so it can be altered here. Its first dash is removed, which turns
    // "-88" into "88".
    if (const qsizetype dash = chatlinkid.indexOf(u'-'); dash >= 0) {
        chatlinkid.remove(dash, 1);
    }
    return firstText({chat.groupid(), chat.id(), chatlinkid});
}

} // namespace

KivFavorite KivFavorite::fromJson(const Json& map) {
    return readFavorite(map, KivMessage::fromJson);
}

KivFavorite KivFavorite::fromServerJson(const Json& map) {
    return readFavorite(map, KivMessage::fromServerJson);
}

KivFavorite KivFavorite::fromMessage(const KivMessage& message, const KivChat& chat) {
    const QString chatlinkid = firstText({message.chatlinkid(), chat.chatlinkid()});
    const QString messageKey = favoriteMessageKey(message, message.localId(), chatlinkid);
    // The server id stays empty and localOnly starts as false; copyWith changes both.
    return {
        .id = messageKey,
        .messageKey = messageKey,
        .message = message,
        .chatlinkid = chatlinkid,
        .chatName = chat.name(),
        .fromType = chat.isGroup() ? ChatMode::kGroup : ChatMode::kOneToOne,
        .fromId = sourceIdOf(message, chat, chatlinkid),
        .category = categoryOf(message.contentType()),
        .createdAt = {Clock::current().now()},
    };
}

Json KivFavorite::toStoredJson() const {
    // The fields are laid over the raw map, so keys without a field of their own survive storing,
    // while known keys carry the current values.
    return raw.with({
        {"localId", id},
        {"remoteId", remoteId},
        {"messageKey", messageKey},
        {"chatlinkid", chatlinkid},
        {"chatName", chatName},
        {"fromType", fromType},
        {"fromId", fromId},
        {"category", category},
        {"createdAt", toIsoText(createdAt.instant, createdAt.zone)},
        {"localOnly", localOnly},
        {"content", message.toStoredJson().encode()},
    });
}

KivFavorite KivFavorite::copyWith(bool isLocalOnly, const Changes& changes) const {
    // The message key cannot be changed here, so a favorite that receives a new id is still
    // recognised as the same one.
    KivFavorite next = *this;
    next.localOnly = isLocalOnly;
    replaceIfGiven(next.id, changes.id);
    replaceIfGiven(next.remoteId, changes.remoteId);
    return next;
}

QString KivFavorite::summary() const {
    return messageSummaryText(message);
}

Json favoriteContentForMessage(const KivMessage& message) {
    Json content = message.toStoredJson();
    // This has to follow toStoredJson, which starts from the raw map and may bring along a msgtype
    // of the message itself.
    content.set("msgtype", favoriteTypeCode(message.contentType()));
    setIfGiven(content, "nick", unlessEmpty(message.senderName()));
    setIfGiven(content, "t", unlessEmpty(message.time()));
    return content;
}

Json accountStickerPayload(const KivFavorite& favorite) {
    const KivMessage& message = favorite.message;
    // Where no candidate holds a map, payloadMap gives null, which stringKeyMap turns into the
    // promised empty map.
    return stringKeyMap(payloadMap({message.raw()["c"], message.raw()["content"], message.text()}));
}

bool isAccountStickerFavorite(const KivFavorite& favorite) {
    // Testing the category first spares other favorites the decoding of their payload.
    return favorite.category == ContentType::kImage &&
           hasStickerFlag(accountStickerPayload(favorite), favorite.message.raw());
}

QString accountStickerRemoteUrl(const KivFavorite& favorite) {
    return firstText(accountStickerPayload(favorite), {"url", "initurl", "fileUrl", "coverurl", "coverUrl"});
}

QString accountStickerId(const KivFavorite& favorite) {
    const AliasKeys keys = {"stickerid", "stickerId"};
    // The id in the payload wins; the one beside it in the message map is only the fallback.
    return firstText(accountStickerPayload(favorite), keys, firstText(favorite.message.raw(), keys));
}

} // namespace quorvia
