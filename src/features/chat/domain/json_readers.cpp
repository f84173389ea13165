/*
 * Turns loosely shaped JSON into plain texts, numbers, flags, ids and lists of maps. nullableText
 * decides whether a value counts as present; the readers that take a list of keys pick the first
 * present text with it and hand that text on for conversion. The id and list functions build on
 * these. No state is kept, and input that cannot be used ends in a fallback, an empty value or
 * null.
 */
#include "features/chat/domain/json_readers.h"

#include "base/text.h"
#include "features/chat/domain/chat_codes.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace quorvia {
namespace {

// The order is the search order of listFrom: when a map has lists under both "labels" and "users",
// the one under "labels" is returned, even if it is empty.
constexpr AliasKeys kListEnvelopes = {"labels",   "labelList", "groups",  "groupList",  "list",       "records",
                                      "rows",     "items",     "members", "memberList", "groupusers", "groupUsers",
                                      "userlist", "userList",  "users",   "dataList",   "page",       "pageData",
                                      "result",   "results",   "fdList",  "friendList"};

// Entries that are not maps are dropped, so the result can be shorter than the list and positions
// need not match.
Json::Array mapsOf(const Json& list) {
    Json::Array maps;
    maps.reserve(list.items().size());
    std::ranges::copy_if(list.items(), std::back_inserter(maps), &Json::isObject);
    return maps;
}

QStringList trimmedEntries(const QStringList& entries) {
    QStringList kept;
    for (const QString& entry : entries) {
        if (!isBlank(entry)) {
            kept.append(trim(entry));
        }
    }
    return kept;
}

// Only the one-to-one code rules a group out. A missing or unreadable mode takes the group
// fallback, and an unknown code counts as a group too.
bool namesGroup(const Json& chatMode) {
    return intValue(chatMode, ChatMode::kGroup) != ChatMode::kOneToOne;
}

} // namespace

std::optional<QString> nullableText(const Json& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    QString text = trim(value.textOr());
    // The word is compared after trimming but in this case only, so " null " is absent while
    // "NULL" is a text.
    return text.isEmpty() || text == u"null" ? std::nullopt : std::optional(std::move(text));
}

QString firstText(std::initializer_list<Json> candidates) {
    for (const Json& candidate : candidates) {
        if (std::optional<QString> text = nullableText(candidate)) {
            return std::move(*text);
        }
    }
    return {};
}

std::optional<QString> firstNullableText(const Json& map, AliasKeys keys) {
    for (const Key key : keys) {
        if (std::optional<QString> text = nullableText(map[key])) {
            return text;
        }
    }
    return std::nullopt;
}

QString firstText(const Json& map, AliasKeys keys, const QString& fallback) {
    return firstNullableText(map, keys).value_or(fallback);
}

qint64 intValue(const Json& value, qint64 fallback) {
    // Integers are tried before doubles, because a double holds whole numbers exactly only up to
    // 2^53 and larger ones would lose digits.
    if (const std::optional<qint64> integer = value.asInteger()) {
        return *integer;
    }
    if (const std::optional<double> number = value.asNumber()) {
        return truncateToInteger(*number).value_or(fallback);
    }
    return parseInteger(value.asString().value_or(QString())).value_or(fallback);
}

// The first present text is final: if it spells no integer, the fallback is returned and later
// keys are not tried.
qint64 firstInt(const Json& map, AliasKeys keys, qint64 fallback) {
    return intValue(firstNullableText(map, keys), fallback);
}

int clampToInt(qint64 number) {
    using Limits = std::numeric_limits<int>;
    // A plain cast would typically turn 4294967297 into 1; here it becomes 2147483647.
    return static_cast<int>(std::clamp<qint64>(number, Limits::min(), Limits::max()));
}

bool boolValue(const Json& value) {
    if (const std::optional<bool> truth = value.asBool()) {
        return *truth;
    }
    // Every other word is false, "on" and "2" included.
    const QString word = trim(value.textOr()).toLower();
    return word == u"true" || word == u"1" || word == u"yes";
}

bool firstBool(const Json& map, AliasKeys keys) {
    return boolValue(firstNullableText(map, keys));
}

QString positiveId(const QString& text) {
    const QString number = trim(text);
    // The trimmed copy serves only for the tests, so an unsigned id comes back with its outer
    // blanks.
    if (!number.startsWith(u'-')) {
        return text;
    }
    // A whole number is taken apart as text, since an id may be longer than any number type holds.
    if (const QStringView digits = QStringView(number).sliced(1); isAsciiDigits(digits)) {
        // Leading zeros go with the sign: "-0042" gives "42". In "-000" no other digit is found,
        // and the text comes back unchanged.
        const auto first = std::ranges::find_if(digits, [](QChar digit) { return digit != u'0'; });
        return first == digits.end() ? text : QStringView(first, digits.end()).toString();
    }
    // This handles texts such as "-12.7", which gives "12". One that parseDouble rejects counts as
    // 0, fails the test below and is returned as it was.
    const double value = parseDouble(number).value_or(0);
    const std::optional<qint64> whole = truncateToInteger(-value);
    return value < 0 && whole ? QString::number(*whole) : text;
}

QStringList idList(const QString& text) {
    return trimmedEntries(text.split(u','));
}

QStringList distinctIds(const QStringList& ids) {
    // Trimming has to come before the comparison, so that " 7" and "7" are one id.
    QStringList distinct = trimmedEntries(ids);
    distinct.removeDuplicates();
    return distinct;
}

Json stringKeyMap(const Json& value) {
    return value.isObject() ? value : Json::object();
}

Json::Array listFrom(const Json& value) {
    if (!value.isObject()) {
        return mapsOf(value);
    }
    for (const Key key : kListEnvelopes) {
        const Json& inner = value[key];
        // An inner map is searched in the same way, so rows inside "page" are found. A list ends
        // the search even when it holds no maps, whereas a map that yields nothing leaves the next
        // key its turn.
        if (Json::Array maps = listFrom(inner); inner.isArray() || !maps.empty()) {
            return maps;
        }
    }
    return {};
}

Json mediaPayload(std::initializer_list<Json> candidates) {
    for (const Json& candidate : candidates) {
        // An empty map or list is accepted as well and keeps later candidates from being looked
        // at.
        if (candidate.isObject() || candidate.isArray()) {
            return candidate;
        }
        const QString text = trim(candidate.textOr());
        // The first character keeps ordinary prose away from the parser. Text that merely begins
        // like JSON and does not parse is passed over.
        if (text.startsWith(u'{') || text.startsWith(u'[')) {
            if (std::optional<Json> decoded = Json::parse(text)) {
                return std::move(*decoded);
            }
        }
    }
    return {};
}

Json payloadMap(std::initializer_list<Json> candidates) {
    const Json payload = mediaPayload(candidates);
    // Only the first entry of a list is considered; if it is not a map, the result is null
    // whatever follows it.
    const Json& first = payload.items().empty() ? payload : payload.items().front();
    return first.isObject() ? first : Json();
}

QString peerUidOf(const Json& map) {
    return firstText(map, {"peerUid",   "peeruid",    "peer_uid",  "bizid",      "bizId",     "touid", "toUid",
                           "to_uid",    "frienduid",  "friendUid", "friend_uid", "toid",      "toId",  "targetuid",
                           "targetUid", "target_uid", "otheruid",  "otherUid",   "other_uid", "uid"});
}

QString groupIdOf(const Json& map) {
    if (const auto stated = firstNullableText(map, {"groupid", "groupId", "group_id", "g", "bizid", "bizId"})) {
        return positiveId(*stated);
    }
    const QString linkId =
        firstText(map, {"imChatlinkid", "imChatLinkId", "serverChatlinkid", "serverChatLinkId", "chatlinkid",
                        "chatLinkId", "chatLinkID", "chatLinkid", "conversationid", "conversationId"});
    // A leading minus marks the link id of a group: "-88" gives "88". Any other link id says
    // nothing about a group, so the plain "id" is tried next.
    if (linkId.startsWith(u'-')) {
        return positiveId(linkId);
    }
    return namesGroup(map["chatmode"]) ? positiveId(firstText(map, {"id"})) : QString();
}

bool isGroupChatPayload(const Json& map) {
    if (firstNullableText(
            map, {"groupid", "groupId", "group_id", "g", "groupname", "groupName", "groupavator", "groupAvatar"})) {
        return true;
    }
    if (const auto mode = firstNullableText(map, {"chatmode", "chatMode", "mode", "chatType"})) {
        // A stated mode settles the matter, so the sign of the link id below counts only when no
        // mode is present.
        return namesGroup(*mode);
    }
    return firstText(map, {"chatlinkid", "chatLinkId", "chatLinkID", "imChatlinkid", "id"}).startsWith(u'-');
}

qint64 unreadCount(const Json& map) {
    qint64 largest = 0;
    for (const Key key : AliasKeys{"notreadcount", "notReadCount", "unreadcount", "unreadCount", "unread",
                                   "msgnotreadcount", "atnotreadcount"}) {
        // Starting from 0 drops negative counts. Taking the largest instead of the sum keeps a
        // count sent under two spellings from being added twice: 3 and 5 give 5.
        largest = std::max(largest, intValue(map[key]));
    }
    return clampToInt(largest);
}

QString contactUid(const Json& map) {
    return firstText(map, {"uid", "frienduid", "fuid", "touid", "toid", "bizid", "id"});
}

QString memberUid(const Json& map) {
    return firstText(map, {"uid", "userid", "userId", "i", "id", "bizid", "frienduid"});
}

} // namespace quorvia
