#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/composer/mention_tracker.h"
#include "shared/components/kit/binding/dynamic.h"

#include <QList>

#include <memory>
#include <optional>

namespace quorvia {

class ChatController;
class ComposerInput;
class PanelCloser;
class StickerPanel;

/// The input area under the history. It syncs with the view around it.
class Composer final : public ui::Slot {
public:
    /// While `notice` is not empty, nothing can be sent and it stands in the field as the reason.
    Composer(ChatController& controller, ui::Text notice);
    ~Composer() override;

    /// Makes the next text a reply to the message.
    void quote(const KivMessage& message);
    /// Text from outside the field: it replaces the selection, or else follows the text, and the caret goes after it.
    /// No mention picker opens for it.
    void insertTextAtCursor(const QString& text);
    /// A mention chosen outside the field, such as from a member's avatar.
    void addMention(const MentionSelection& mention);

    [[nodiscard]] bool panelIsOpen() const { return _panelOpen; }
    /// Closes the panel and gives the keys back to the field.
    void closePanels();
    /// Runs when the user clicks into the field, before the panel closes.
    void setOnTapped(std::function<void()> onTapped) { _onTapped = std::move(onTapped); }

private:
    [[nodiscard]] QWidget* _quoteBar();
    [[nodiscard]] QWidget* _tools();
    [[nodiscard]] QWidget* _footer();
    [[nodiscard]] bool _sendEnabled() const;
    [[nodiscard]] bool _inGroup() const;
    void _send();
    void _tapped();
    void _textChanged();
    void _mentionButton();
    void _paste();
    void _pickVideo();
    void _replaceTextRange(TextRange range, const QString& text);
    Task<> _togglePanel(bool showStickers);
    void _showPanel(bool stickers);
    Task<> _openMentionSheet();

    ChatController& _controller;
    ui::Text _notice;
    ComposerInput* _input;
    StickerPanel* _panel;
    /// The buttons that open and turn the panel.
    QList<QWidget*> _panelButtons;
    PanelCloser* _panelCloser = nullptr;
    std::optional<KivMessage> _quotedMessage;
    MentionTracker _mentions;
    bool _panelOpen = false;
    bool _panelShowsStickers = false;
    /// While the program, not the user, changes the text.
    bool _changingText = false;
    std::function<void()> _onTapped;
    std::optional<Task<>> _videoSending;
    /// Shared with the quick phrases that this composer started, which outlive it.
    std::shared_ptr<bool> _quickPhraseSending = std::make_shared<bool>(false);
};

} // namespace quorvia
