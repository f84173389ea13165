#pragma once

#include "features/chat/data/im/im_packet.h"
#include "features/chat/domain/chat_models.h"

#include <QStringList>

#include <optional>

namespace quorvia {

/// The conversation that a packet is for.
struct ImTarget {
    QString chatlinkid;
    bool isGroup = false;
};

struct OutgoingText {
    QString text;
    QStringList atUids; ///< Sent in groups only.
    QString clientMessageId;
    std::optional<KivQuoteInfo> quote;
};

/// Empty fields are left out.
struct HistoryRequest {
    QString startMid;
    QString endMid;
    bool forward = false;
    QString knownRevision;
    QString cacheEpoch;
};

enum class CallReply { accepted = 1, declined = 2, failed = 3 };

/// A number's absolute whole part in decimal; any other text comes back unchanged.
[[nodiscard]] QString positiveNumberText(const QString& text);

/// Every packet that the client sends. The server relies on the order and the types of the keys.
namespace packets {

[[nodiscard]] ImPacket heartbeat();

[[nodiscard]] ImPacket text(const ImTarget& target, const OutgoingText& message);
[[nodiscard]] ImPacket card(const ImTarget& target, const QString& cardId, int cardType);
[[nodiscard]] ImPacket history(const ImTarget& target, const HistoryRequest& request);

[[nodiscard]] ImPacket enterSession(const QString& chatlinkid);
[[nodiscard]] ImPacket sessionInfo(const QString& chatlinkid);
[[nodiscard]] ImPacket leaveSession();

[[nodiscard]] ImPacket callInvite(const QString& peerUid, KivCallType type);
[[nodiscard]] ImPacket callReply(const QString& callId, CallReply result, const QString& reason);
[[nodiscard]] ImPacket callOffer(const QString& callId, const QString& channel);
[[nodiscard]] ImPacket callAnswer(const QString& callId, const QString& channel);
[[nodiscard]] ImPacket callEnd(const QString& callId);
[[nodiscard]] ImPacket callCancel();

} // namespace packets
} // namespace quorvia
