#pragma once

#include "base/task.h"
#include "features/chat/domain/call/call_state.h"

namespace quorvia {

/// Answers whether the microphone, and for video the camera, may be used. A failure counts as a refusal.
Task<bool> ensureCallPermissions(KivCallType type);

} // namespace quorvia
