#pragma once

#include "features/chat/domain/message/message.h"

#include <QString>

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
/// A tip that is shown but never stored, since it describes a state that passes.
[[nodiscard]] bool isTransientLocalTip(const KivMessage& message);

} // namespace quorvia
