#pragma once

#include <QString>

/// Lines that the client composes in place of what the server sent.
namespace quorvia {

class KivMessage;

/// The one-line form for the conversation list, quotes, favorites and notifications.
[[nodiscard]] QString messageSummaryText(const KivMessage& message);

/// The line of a group system message, in which the signed-in user is "你". An unknown kind keeps its own text.
[[nodiscard]] QString systemMessageText(const KivMessage& message, const QString& currentUserName);

[[nodiscard]] QString recallNoticeText(const KivMessage& message);

} // namespace quorvia
