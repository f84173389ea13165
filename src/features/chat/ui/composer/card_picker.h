#pragma once

#include "base/task.h"

class QWidget;

namespace quorvia {

class ChatController;

/// The numbers are those of the wire.
enum class CardType { person = 1, group = 2 };

/// Lets the user choose a friend or a group, and sends its card to the open conversation. Ends with `context`.
Task<> pickAndSendCard(QWidget* context, ChatController* controller, CardType type);

} // namespace quorvia
