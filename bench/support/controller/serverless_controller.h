#pragma once

#include "features/chat/data/controller/chat_controller.h"

namespace quorvia::bench {

/// What a controller needs to run over a real store of its own and no server: a benchmark feeds it packets through
/// `handlePacket`. Each call's store is new.
[[nodiscard]] ChatController::Setup serverlessControllerSetup(AuthSession session);

} // namespace quorvia::bench
