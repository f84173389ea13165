#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/history/scroll_policy.h"
#include "shared/components/kit/list/painted_list.h"

#include <QHash>

#include <functional>
#include <memory>

namespace quorvia {

class ChatController;
class MessageOpener;
class MessageText;
class VideoTiles;

/// The open conversation's messages, oldest first. It syncs with the view around it.
class HistoryView final : public ui::PaintedList {
public:
    /// Takes the pointer's position on the screen.
    using MenuAction = std::function<void(const KivMessage&, QPoint)>;

    HistoryView(ChatController& controller, MenuAction onMenu);

    [[nodiscard]] qsizetype newMessagesBelow() const { return _policy.newMessagesBelow(); }
    void jumpToLatest();
    /// Loads older pages until the message is there, and tells the user when it is out of reach.
    Task<> jumpToMessage(QString mid);
    /// What a tap on a row opens; the page lends it its actions.
    [[nodiscard]] MessageOpener& opener() const { return *_opener; }

private:
    void _sync();
    void _layOutRow(ui::RowLayout& row, const KivMessage& message);
    void _followScrolling();
    void _loadOlder();
    bool _reveal(const QString& mid);
    Task<> _playVoice(KivMessage message);
    void _reapply(const KivMessage& notice);

    /// The key of the row whose text is at the point, else empty.
    [[nodiscard]] QString _textKeyAt(QPoint point) const;
    [[nodiscard]] QString _selectedText() const;
    void _showMenu(const KivMessage& message, QPoint position);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    ChatController& _controller;
    MenuAction _onMenu;
    ScrollPolicy _policy;
    MessageOpener* _opener;
    VideoTiles* _videos;
    ui::Stamp _shown;
    /// The program is scrolling, not the user.
    bool _steering = false;
    bool _reapplyingFriend = false;
    /// By row key. The rows' cached layouts own them.
    QHash<QString, std::weak_ptr<MessageText>> _texts;
    std::shared_ptr<MessageText> _selected;
    QString _selectedKey;
    bool _dragsSelection = false;
};

} // namespace quorvia
