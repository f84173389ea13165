#pragma once

#include "features/chat/domain/message/message.h"

#include <QString>

namespace quorvia {

/// An own message carries how far its sending has come in its raw map, until the server's copy replaces it.

/// It is on its way, and has not failed.
[[nodiscard]] bool isPendingMessage(const KivMessage& message);
/// It is pending or failed, so the server may not know it.
[[nodiscard]] bool isUnconfirmedMessage(const KivMessage& message);

[[nodiscard]] KivMessage asFailed(const KivMessage& message, const QString& reason);
/// Pending again, with one more retry counted.
[[nodiscard]] KivMessage asRetried(const KivMessage& message);

} // namespace quorvia
