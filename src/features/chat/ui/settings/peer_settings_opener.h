#pragma once

#include "base/task.h"
#include "features/chat/domain/conversation/chat.h"

namespace quorvia {

class ChatController;

namespace ui {
class Page;
}

/// Pushes the one-to-one settings over the chat page. When the friend was deleted there, a chat page of its own route
/// in a narrow window closes too.
Task<> openPeerSettings(ui::Page* chatPage, ChatController& controller, KivChat chat);

} // namespace quorvia
