#pragma once

#include "base/json.h"
#include "features/chat/domain/json_readers.h"

#include <QString>

#include <optional>

/// What the records' own readers, writers and `copyWith` have in common.
namespace quorvia {

/// Where messages and conversations state their link id.
inline constexpr AliasKeys kLinkIdKeys = {
    "chatlinkid",       "chatLinkId",       "chatLinkID",     "chatLinkid",     "imChatlinkid", "imChatLinkId",
    "serverChatlinkid", "serverChatLinkId", "conversationid", "conversationId", "chatid",       "chatId",
    "sessionid",        "sessionId",        "linkid",         "linkId",         "cid"};

/// Where conversations and groups state their picture.
inline constexpr AliasKeys kChatAvatarKeys = {"avatar", "groupavator", "groupAvatar", "chat_avatar", "chatAvatar"};

/// An empty text, false and 0 are given too.
template <class Field, class Value>
void replaceIfGiven(Field& field, const std::optional<Value>& change) {
    if (change) {
        field = *change;
    }
}

inline void setIfGiven(Json& map, Key key, const std::optional<QString>& value) {
    if (value) {
        map.set(key, *value);
    }
}

[[nodiscard]] inline std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

/// What stands in for a missing name: the id with a prefix, or a fixed text when the id is missing too.
[[nodiscard]] inline QString nameFromId(const QString& prefix, const QString& id, const QString& withoutId) {
    return id.isEmpty() ? withoutId : prefix + id;
}

} // namespace quorvia
