#pragma once

#include "base/task.h"
#include "features/chat/data/controller/library/kiv_sticker.h"
#include "shared/components/kit/binding/state.h"
#include "shared/components/kit/binding/view.h"

#include <functional>

namespace quorvia {

class ChatController;

/// The built-in emoji, or the user's own stickers, above the composer's field. A chosen emoji goes to the draft; a
/// sticker is sent at once.
class StickerPanel final : public ui::View {
public:
    struct Actions {
        std::function<void(const QString&)> insertEmoji;
        /// After a sticker went out.
        std::function<void()> stickerSent;
    };

    StickerPanel(ChatController& controller, Actions actions);

    /// The mode that the composer asks for. It replaces the one chosen inside the panel only when it changes.
    void setRequestedMode(bool showStickers);

private:
    [[nodiscard]] QWidget* _header();
    [[nodiscard]] QWidget* _emojiGrid();
    [[nodiscard]] QWidget* _stickerGrid();
    [[nodiscard]] QWidget* _tile(const KivSticker& sticker);
    void _showMode(bool stickers);

    Task<> _send(KivSticker sticker);
    Task<> _confirmRemove(KivSticker sticker);
    Task<> _loadCloudStickers();
    Task<> _addFromFile();

    ChatController& _controller;
    Actions _actions;
    ui::State<bool> _showingStickers{this};
    bool _requestedMode = false;
};

} // namespace quorvia
