#pragma once

#include "base/task.h"
#include "features/chat/domain/conversation/chat.h"

namespace quorvia {

class ChatPage;

/// Pushes the one-to-one settings over the chat page, which closes too once the friend is deleted there.
Task<> openPeerSettings(ChatPage* chatPage, KivChat chat);

} // namespace quorvia
