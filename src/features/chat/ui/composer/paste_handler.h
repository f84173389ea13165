#pragma once

#include "base/task.h"
#include "core/platform/kiv_frelto_clipboard.h"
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
/// else its text, which goes into the draft. Sending outlives the screen, and never fails.
Task<> pasteClipboard(PasteTarget target);

/// Inserts the texts of a quick phrase, or sends all its items, in order, to the conversation open at the start. A
/// switch to another conversation, a refusal or a missing file stops the rest.
Task<> applyQuickPhrase(PasteTarget target, KivFreltoClipboardPayload payload);

} // namespace quorvia
