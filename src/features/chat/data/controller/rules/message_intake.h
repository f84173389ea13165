#pragma once

#include "base/date_time.h"
#include "features/chat/data/cache/home_snapshot.h"
#include "features/chat/data/im/im_packet.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/domain/policy/feature_flags.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

/// How the server's message maps become messages, and which of them are never shown.

/// The commands that the IM server sends to the chat.
struct ImCommand {
    static constexpr int kGroupSync = 6;
    static constexpr int kTip = 16;
    static constexpr int kPeerMessage = 603;
    static constexpr int kPeerHistory = 605;
    static constexpr int kGroupMessage = 607;
    static constexpr int kGroupHistory = 621;
    static constexpr int kGroupMute = 622;
    static constexpr int kMessageOperation = 700;
    static constexpr int kError = 701;
    static constexpr int kUserEvent = 738;
    static constexpr int kGroupEvent = 750;
    static constexpr int kSyncRecords = 911;
};

/// A message that names no conversation is taken for the open one.
[[nodiscard]] KivMessage messageFromPacket(const ImPacket& packet, const QString& openChatlinkid);
[[nodiscard]] KivMessage messageFromHistoryRow(const Json& row, const KivChat& chat);
/// A line that this client shows in the system's name for a packet that is no message.
[[nodiscard]] KivMessage localSystemTip(const Json& body, const QString& text, const QString& chatlinkid, Instant now);

/// The messages that a recall notice withdraws; never the notice itself.
[[nodiscard]] QStringList incomingRecallMessageIds(const Json& raw);
[[nodiscard]] bool isSuppressedNotification(const KivMessage& message, const FeatureFlags& flags);

/// What a message that arrived changes in its conversation's entry.
[[nodiscard]] KivChat::Changes summaryChangesFor(const KivMessage& message, Instant now);
/// Stands in for a conversation that the list does not hold yet; none for a message without a link id.
[[nodiscard]] std::optional<KivChat> provisionalChatFor(const KivMessage& message, const QString& ownUid,
                                                        const QList<KivContact>& contacts,
                                                        const QList<KivGroup>& groups);

} // namespace quorvia
