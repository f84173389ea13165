#pragma once

#include "base/task.h"
#include "shared/components/screen_context.h"

#include <functional>
#include <memory>

namespace quorvia {

class ChatController;

struct PasteTarget {
    ChatController* controller = nullptr;
    ScreenContext screen;
    /// Puts text into the draft; it does nothing once the draft is gone.
    std::function<void(const QString&)> insertText;
    /// Whether a quick phrase of this draft is being sent.
    std::shared_ptr<bool> quickPhraseSending;
};

/// Ctrl+V in the composer: a quick phrase from the clipboard if there is one, else its image, which is sent at once,
/// else its text, which goes into the draft. What it sends goes only to the conversation open when it began. Sending
/// outlives the screen, and never fails.
Task<> pasteClipboard(PasteTarget target);

} // namespace quorvia
