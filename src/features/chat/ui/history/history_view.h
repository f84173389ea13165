#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/history/scroll_policy.h"
#include "shared/components/kit/list/painted_list.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace quorvia {

class ChatController;
class MessageOpener;
class MessageSelection;
class MessageText;
class VideoTiles;

/// The open conversation's messages, oldest first. It syncs with the view around it.
class HistoryView final : public ui::PaintedList {
public:
    /// Positions are the pointer's on the screen.
    struct Handlers {
        /// A tap on a bubble, or anywhere on a row in multi-select.
        std::function<void(const KivMessage&)> onTap;
        /// A secondary click gives the pointer's position, a long press none.
        std::function<void(const KivMessage&, std::optional<QPoint>)> onMenu;
        /// On another member's avatar in a group.
        std::function<void(const KivMessage&, QPoint)> onAvatarMenu;
    };

    HistoryView(ChatController& controller, const MessageSelection& selection, Handlers handlers);

    [[nodiscard]] qsizetype newMessagesBelow() const { return _policy.newMessagesBelow(); }
    /// Glides to the newest message.
    void jumpToLatest();
    /// Loads older pages until the message is there, glides to it, and tells the user when it is out of reach.
    Task<> jumpToMessage(QString mid);
    /// The text that the user selected in a message, if any.
    [[nodiscard]] QString selectedText() const;

    static constexpr std::chrono::milliseconds kLatestGlide{260};
    static constexpr std::chrono::milliseconds kMessageGlide{320};
    /// What a tap on a row opens; the page lends it its actions.
    [[nodiscard]] MessageOpener& opener() const { return *_opener; }

private:
    void _sync();
    void _layOutRow(ui::RowLayout& row, const KivMessage& message);
    void _followScrolling();
    void _loadOlder();
    /// Answers whether the message is loaded.
    bool _reveal(const QString& mid);
    Task<> _playVoice(KivMessage message);
    void _reapply(const KivMessage& notice);

    /// The key of the row whose text is at the point, else empty.
    [[nodiscard]] QString _textKeyAt(QPoint point) const;
    void _clearTextSelection();
    void _showMenu(const KivMessage& message, std::optional<QPoint> position);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    ChatController& _controller;
    const MessageSelection& _selection;
    Handlers _handlers;
    ScrollPolicy _policy;
    MessageOpener* _opener;
    VideoTiles* _videos;
    ui::Stamp _shown;
    bool _reapplyingFriend = false;
    /// By row key. The rows' cached layouts own them.
    QHash<QString, std::weak_ptr<MessageText>> _texts;
    std::shared_ptr<MessageText> _selected;
    QString _selectedKey;
    bool _dragsSelection = false;
};

} // namespace quorvia
