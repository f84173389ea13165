#pragma once

#include "base/task.h"
#include "shared/components/screen_context.h"

namespace quorvia {

/// True only when the microphone, and for `video` the camera too, is allowed already. Otherwise it offers to open
/// the privacy settings and answers false; the user starts the call again afterwards.
Task<bool> ensureKivMediaPermissionPrompt(ScreenContext context, bool video);

} // namespace quorvia
