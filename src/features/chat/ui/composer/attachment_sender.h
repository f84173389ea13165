#pragma once

#include "base/task.h"
#include "shared/components/screen_context.h"

namespace quorvia {

class ChatController;

/// Each lets the user choose and then sends, in the chosen order, for as long as the conversation that was open at
/// the start stays open. They outlive the screen, tell it of failures and never fail themselves.
Task<> pickAndSendImages(ChatController* controller, ScreenContext screen);
Task<> pickAndSendFiles(ChatController* controller, ScreenContext screen);
Task<> pickAndSendVideo(ChatController* controller, ScreenContext screen);

} // namespace quorvia
