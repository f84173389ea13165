/*
 * Copes with replies whose shape varies: nested or flat data, lists under differing keys, and
 * flags sent as numbers or otherwise.
 */
#include "features/chat/data/api/reply_readers.h"

namespace quorvia {

// {"data": {"data": {"a": 1}}} gives {"a": 1}; when "data" is a list, the whole reply comes back.
Json payloadOf(const Json& reply) {
    const Json& data = reply["data"];
    if (!data.isObject()) {
        return reply;
    }
    return data["data"].isObject() ? data["data"] : data;
}

Json responseList(const Json& value, AliasKeys keys) {
    const Json& found = value.firstOf(keys);
    return found.isNull() ? value : found;
}

Json plainValue(const Json& value) {
    return value.isObject() || value.isArray() ? Json() : value;
}

bool flagValue(const Json& value) {
    return value.isNumber() ? value.asNumber() != 0.0 : boolValue(value);
}

std::optional<qint64> intIfPresent(const Json& map, Key key) {
    return map.contains(key) ? std::optional(intValue(map[key])) : std::nullopt;
}

} // namespace quorvia
