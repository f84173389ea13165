#pragma once

#include "base/date_time.h"
#include "features/chat/data/im/outgoing_packets.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/message/message.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvia {

inline constexpr QStringView kMissingLinkIdText = u"会话ID为空，请重新进入聊天后重试";

/// Not transitive, so it is no hash key.
[[nodiscard]] bool sameChat(const KivChat& left, const KivChat& right);
/// Both are non-empty and equal.
[[nodiscard]] bool sameChatlinkid(const QString& left, const QString& right);

/// The positive group id; empty for a one-to-one conversation.
[[nodiscard]] QString groupidForChat(const KivChat& chat);
[[nodiscard]] bool isGroupChatOf(const KivChat& chat, const QString& groupid);

/// Every name under which the conversation may be marked as read.
[[nodiscard]] QStringList chatReadKeys(const KivChat& chat);
/// What history requests and their answers are matched by.
[[nodiscard]] QString historyChatKey(const KivChat& chat);
[[nodiscard]] QString lastMessageIdOf(const KivChat& chat);

[[nodiscard]] bool hasUsableLinkId(const KivChat& chat);
/// Throws `ApiException` for a conversation without a usable link id.
[[nodiscard]] ImTarget imTargetOf(const KivChat& chat);
/// The conversation id that the server expects with an operation on these messages.
[[nodiscard]] QString sourceChatlinkidForMessages(const QList<KivMessage>& messages, const KivChat& chat);

/// "group_chat" or "peer_chat", for the operation log.
[[nodiscard]] QString chatTargetType(const KivChat& chat);
/// The local time to the second, as a conversation's time.
[[nodiscard]] QString sortTimeText(Instant instant);

} // namespace quorvia
