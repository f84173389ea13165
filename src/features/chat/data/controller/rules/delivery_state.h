#pragma once

#include "features/chat/domain/message/message.h"

#include <QString>

namespace quorvia {

inline constexpr QStringView kNotSentText = u"消息发送失败，请检查网络后重试";
inline constexpr QStringView kTimedOutText = u"消息发送超时，请检查网络后点击重试";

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

/// Whether an own message may be on the server: it was handed to a socket or an HTTP call, and no echo, refusal or
/// page has told what became of it since. The row carries this, so that it holds over a restart; a row stored by an
/// older version carries nothing of it.
[[nodiscard]] bool mayHaveReachedServer(const KivMessage& message);
[[nodiscard]] KivMessage asHandedOver(const KivMessage& message);
/// The server has told that it does not hold the message, or it never left.
[[nodiscard]] KivMessage asNotOnServer(const KivMessage& message);
/// The newest server id of the conversation when the message was typed, "0" when it had none: whatever the server
/// holds of it comes after that one.
[[nodiscard]] QString typedAfterMidOf(const KivMessage& message);
/// Waits for the server to tell whether it holds the message, or for a connection to ask it; it shows as sending.
[[nodiscard]] KivMessage asAwaitingAnswer(const KivMessage& message, bool connected);
/// What a message that waits so shows; empty for any other.
[[nodiscard]] QString awaitedText(const KivMessage& message);

} // namespace quorvia
