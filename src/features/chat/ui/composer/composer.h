#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"
#include "shared/components/kit/binding/dynamic.h"
#include "shared/components/kit/controls/text_editor.h"

#include <optional>

namespace quorvia {

class ChatController;

/// The input area under the history. It syncs with the view around it.
class Composer final : public ui::Slot {
public:
    /// While `notice` is not empty, nothing can be sent and it stands in the field as the reason.
    Composer(ChatController& controller, ui::Text notice);

    /// Makes the next text a reply to the message.
    void quote(const KivMessage& message);

private:
    [[nodiscard]] QWidget* _quoteBar();
    [[nodiscard]] QWidget* _tools();
    [[nodiscard]] QWidget* _footer();
    [[nodiscard]] bool _canSend() const;
    void _send();
    void _pickVideo();

    ChatController& _controller;
    ui::Text _notice;
    ui::TextEditor* _input;
    std::optional<KivMessage> _quotedMessage;
    std::optional<Task<>> _videoSending;
};

} // namespace quorvia
