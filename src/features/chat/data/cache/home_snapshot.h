#pragma once

#include "features/chat/domain/chat_models.h"

#include <optional>

namespace quorvia {

/// The conversation list and the contact directory.
struct ChatBundle {
    QList<KivChat> chats;
    QList<KivContact> contacts;
    QList<KivGroup> groups;
    bool directoryLoaded = false;
};

/// What the server said about the whole list.
struct ChatListMetadata {
    qint64 conversationTotal = 0;
    QString conversationVersion;
    std::optional<qint64> totalUnread;
};

/// The top of the conversation list as it is shown at the next start. Its bundle never holds the directory.
struct ChatHomeSnapshot : ChatListMetadata {
    ChatBundle bundle;
    /// In epoch milliseconds.
    qint64 cachedAt = 0;
    bool directoryLoaded = false;

    static constexpr qsizetype kMaxChats = 50;

    /// The stored text, with as many of the first conversations as fit.
    [[nodiscard]] QString encode(const QString& userId) const;
    [[nodiscard]] static ChatHomeSnapshot fromJson(const Json& map);
    [[nodiscard]] static bool fitsSizeLimit(const QString& text);
};

} // namespace quorvia
