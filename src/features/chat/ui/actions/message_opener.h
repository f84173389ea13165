#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"

class QWidget;

namespace quorvia {

class ChatController;

/// Whether opening the file would run it: a program, a script, an installer or a shortcut.
[[nodiscard]] bool isLaunchable(const QString& path);

/// Downloads the file if need be and hands it to the system's program for it, unless that would run it.
/// Tells the user of a failure, and ends with `context`.
Task<> openFileMessage(QWidget* context, ChatController* controller, KivMessage message);

} // namespace quorvia
