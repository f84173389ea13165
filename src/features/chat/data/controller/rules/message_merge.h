#pragma once

#include "features/chat/domain/message/message.h"

#include <QList>

#include <optional>

namespace quorvia {

/// How received messages join those already shown. Every list is oldest first.

/// The received copy, completed by what only the shown one knows, and no longer pending or failed.
[[nodiscard]] KivMessage mergeMessageIdentity(const KivMessage& existing, const KivMessage& incoming);

/// The server's newest page, followed by the own messages that it cannot know yet.
[[nodiscard]] QList<KivMessage> mergeAuthoritativeTailWithPending(const QList<KivMessage>& tail,
                                                                  const QList<KivMessage>& current);
[[nodiscard]] QList<KivMessage> mergeMessagesChronologically(const QList<KivMessage>& base,
                                                             const QList<KivMessage>& extra);

/// Every failed own message moved to where it was typed among the others; one still on its way stays where it is.
[[nodiscard]] QList<KivMessage> withFailedMessagesInPlace(QList<KivMessage> messages);

/// Both answer none when the page adds nothing.
[[nodiscard]] std::optional<QList<KivMessage>> withNewerMessages(const QList<KivMessage>& current,
                                                                 const QList<KivMessage>& page);
[[nodiscard]] std::optional<QList<KivMessage>> withOlderMessages(const QList<KivMessage>& current,
                                                                 const QList<KivMessage>& page);

} // namespace quorvia
