#pragma once

#include "features/chat/domain/message/message.h"
#include "shared/components/kit/list/row_layout.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvia {

class ChatController;
class MessageText;
class VideoTiles;

/// What a row is laid out from. An action that is missing leaves its place without a gesture.
struct RowContext {
    const ChatController& controller;
    KivMessage message;
    bool isGroup = false;
    int windowWidth = 0;
    /// Drawn with a green border: chosen in multi-select, or the picture that Ctrl+C copies.
    bool highlighted = false;
    /// In multi-select, whether the row's check box is ticked. The row's parts then react to nothing.
    std::optional<bool> checked;
    /// On the bubble and the sender line.
    ui::Action onTap;
    ui::PointAction onLongPress;
    /// On another member's avatar in a group.
    ui::PointAction onAvatarMenu;
    ui::Action onRetry;
    ui::Action onQuoteTap;
    ui::Action onPlayVoice;
    ui::Action onOpenFile;
    /// Opens an image, a card or a call record.
    ui::Action onOpen;
    VideoTiles* videos = nullptr;
    /// Missing while a friend request is under way.
    ui::Action onReapply;
};

/// The inside of a bubble: measured first, so that the bubble can be drawn under it, and then placed.
struct MessageContent {
    QSize size;
    std::function<void(ui::RowLayout&, const QRect&)> place;
    /// Set for content that can be selected.
    std::shared_ptr<MessageText> text;
    bool isSticker = false;
    /// Pictures and tiles sit closer to the bubble's edge than text does.
    bool fillsBubble = false;
};

[[nodiscard]] MessageContent contentOf(const RowContext& context, int maxWidth);

} // namespace quorvia
