#pragma once

#include "features/chat/domain/message/message.h"

#include <QString>

namespace quorvia {

inline constexpr QStringView kNotSentText = u"消息发送失败，请检查网络后重试";

/// An own message carries how far its sending has come in its raw map, until the server's copy replaces it.

/// It is on its way, and has not failed.
[[nodiscard]] bool isPendingMessage(const KivMessage& message);
/// It is pending or failed, so the server may not know it.
[[nodiscard]] bool isUnconfirmedMessage(const KivMessage& message);

[[nodiscard]] KivMessage asFailed(const KivMessage& message, const QString& reason);
/// How a message is stored. A text still on its way is stored as failed from the moment it shows, so that whatever
/// ends the client, the next start offers it to be sent again, unless the server's copy has taken its place.
[[nodiscard]] KivMessage asStored(const KivMessage& message);
/// Pending again, with one more retry counted.
[[nodiscard]] KivMessage asRetried(const KivMessage& message);

} // namespace quorvia
