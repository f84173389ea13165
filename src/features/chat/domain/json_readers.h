#pragma once

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

/// The servers send one value under several key spellings, in several types and in several envelopes. These readers
/// take them all and never fail. A text is *present* when, trimmed, it is neither empty nor "null".
namespace quorvia {

/// Spellings of one key, the preferred one first.
using AliasKeys = std::initializer_list<Key>;

/// The trimmed text of a value, if it is present.
[[nodiscard]] std::optional<QString> nullableText(const Json& value);

/// The first present text, else the empty one: `firstText({chat.groupid(), raw["bizid"], chat.id()})`.
[[nodiscard]] QString firstText(std::initializer_list<Json> candidates);
/// The first present text under the keys: `firstText(map, {"nick", "name"}, u"好友"_s)`.
[[nodiscard]] QString firstText(const Json& map, AliasKeys keys, const QString& fallback = {});
[[nodiscard]] std::optional<QString> firstNullableText(const Json& map, AliasKeys keys);

/// An integer as it is, a fraction cut toward zero, a text that spells an integer; else the fallback.
[[nodiscard]] qint64 intValue(const Json& value, qint64 fallback = 0);
/// `intValue` of the first present text under the keys.
[[nodiscard]] qint64 firstInt(const Json& map, AliasKeys keys, qint64 fallback = 0);
/// The nearest `int`, for codes and switches: a huge number must not wrap into one that means something.
[[nodiscard]] int clampToInt(qint64 number);

/// True for the truth value, and for "true", "1" and "yes" in any case.
[[nodiscard]] bool boolValue(const Json& value);
/// `boolValue` of the first present text under the keys.
[[nodiscard]] bool firstBool(const Json& map, AliasKeys keys);

/// A negative number without its sign and fraction; any other text as it is.
[[nodiscard]] QString positiveId(const QString& text);
/// The trimmed, non-empty entries of a comma-separated text.
[[nodiscard]] QStringList idList(const QString& text);
/// The trimmed, non-empty ids, each once, in first-seen order.
[[nodiscard]] QStringList distinctIds(const QStringList& ids);

/// A map as it is, anything else as an empty map.
[[nodiscard]] Json stringKeyMap(const Json& value);
/// The maps of a list that is bare or inside one of the usual envelopes ("list", "rows", "page", ... but not "data").
[[nodiscard]] Json::Array listFrom(const Json& value);

/// Reads every map of `listFrom`: `recordsFrom(reply, &KivChat::fromJson)`.
template <std::invocable<const Json&> Read>
[[nodiscard]] auto recordsFrom(const Json& value, Read read) {
    QList<std::invoke_result_t<Read, const Json&>> records;
    for (const Json& map : listFrom(value)) {
        records.append(std::invoke(read, map));
    }
    return records;
}

/// The first candidate that is a map, a list, or the JSON text of one; else null.
[[nodiscard]] Json mediaPayload(std::initializer_list<Json> candidates);
/// The map that `mediaPayload` finds, or that begins the list it finds; else null, in which every key is absent.
[[nodiscard]] Json payloadMap(std::initializer_list<Json> candidates);

[[nodiscard]] QString peerUidOf(const Json& map);
/// The positive group id. A plain "id" counts unless the map's chat mode says one to one.
[[nodiscard]] QString groupIdOf(const Json& map);
[[nodiscard]] bool isGroupChatPayload(const Json& map);
/// The largest of the map's unread counts. It is never negative and fits an `int`, so sums of it cannot overflow.
[[nodiscard]] qint64 unreadCount(const Json& map);
[[nodiscard]] QString contactUid(const Json& map);
[[nodiscard]] QString memberUid(const Json& map);

} // namespace quorvia
