#pragma once

#include "features/chat/domain/message/message.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

/// Servers tell some refusals apart only by their wording.

inline constexpr QStringView kRecalledText = u"消息已撤回";
inline constexpr QStringView kHistoryLoadingText = u"消息正在加载中，请等待加载完毕";

[[nodiscard]] bool isGroupSendPolicyRejection(const QString& text);
[[nodiscard]] bool isPeerRecipientRejection(const QString& text);
[[nodiscard]] bool isTransientFriendRelationTip(const QString& text);
[[nodiscard]] bool isGroupRateLimitTip(const QString& text);
[[nodiscard]] bool isKnownSendRejectionTip(const QString& text);
[[nodiscard]] bool isLostMembershipText(const QString& text);
/// How long a rate-limit tip asks the user to wait; at least one second.
[[nodiscard]] qint64 rateLimitSeconds(const QString& text);

[[nodiscard]] bool isFriendReapplySystemMessage(const KivMessage& message);
/// The raw key that marks a line which this client adds to the open chat for an error or a tip of the server.
inline constexpr Key kLocalTipKey{"kivLocalTip"};
/// A line of this client's own in the open chat, which speaks of the moment and is no message of the conversation.
[[nodiscard]] bool isLocalTip(const KivMessage& message);
/// The newest message that is no local tip: what the conversation's summary tells of.
[[nodiscard]] std::optional<KivMessage> lastRealMessage(const QList<KivMessage>& messages);
/// A tip that is shown but never stored, since it describes a state that passes.
[[nodiscard]] bool isTransientLocalTip(const KivMessage& message);

} // namespace quorvia
