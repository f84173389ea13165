#pragma once

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/im/im_packet.h"

#include <QString>

namespace quorvia::bench {

/// What a controller needs to run over a real store of its own and no server: a benchmark feeds it packets through
/// `handlePacket`. Each call's store is new.
[[nodiscard]] ChatController::Setup serverlessControllerSetup(AuthSession session);

/// A message that arrives in conversation `link`.
struct ArrivingMessage {
    int link = 0;
    qint64 mid = 0;
    int senderUid = 0;
    QString senderNick;
    int contentType = 0;
    QString content;
};

/// The packet that brings the message, sent `mid` seconds from now so that each sorts after the one before.
[[nodiscard]] ImPacket arrivalOf(const ArrivingMessage& message);

} // namespace quorvia::bench
