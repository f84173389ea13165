#pragma once

#include "base/task.h"

#include <functional>

class QWidget;

namespace quorvia {

class ChatController;

/// Lets the user write a new friend request to the peer of the open conversation, and sends it. `setBusy` is told
/// while it is under way. Tells the user how it went, and ends with `context`.
Task<> reapplyToActivePeer(QWidget* context, ChatController* controller, std::function<void(bool)> setBusy);

} // namespace quorvia
