#pragma once

#include "base/task.h"
#include "features/chat/data/api/forward_task_progress.h"
#include "features/chat/domain/message/message.h"

#include <QList>
#include <QPoint>

#include <functional>
#include <optional>

class QWidget;

namespace quorvia {

class ChatController;
class MessageSelection;

/// What the user can do with the messages of the open conversation, from the menu of a secondary click, the dialog
/// of a long press and the multi-select bar. Every outcome is told in the message bar of the page.
class MessageMenus {
public:
    using Forward = std::function<Task<std::optional<ForwardTaskProgress>>(QList<KivMessage>)>;

    struct Hooks {
        std::function<void(const KivMessage&)> quote;
        /// Opens the forward-target picker, which tells how the job began. Without it nothing offers to forward.
        Forward forward;
        /// The selection or the copy target changed.
        std::function<void()> selectionChanged;
    };

    /// The actions end with the page.
    MessageMenus(QWidget* page, ChatController& controller, MessageSelection& selection, Hooks hooks);

    /// A secondary click gives the position of the pointer, a long press none. In multi-select both only choose.
    void open(const KivMessage& message, std::optional<QPoint> position);
    [[nodiscard]] bool canForward() const { return bool(_hooks.forward); }

    /// Ctrl+C with a picture as the copy target.
    void copyTargetImage(const QList<KivMessage>& messages);
    void forwardSelected(const QList<KivMessage>& messages);
    void deleteSelected(const QList<KivMessage>& messages);
    void exitSelection();

    void copyText(const KivMessage& message);
    void quote(const KivMessage& message);
    /// Turns multi-select on with the message chosen.
    void select(const KivMessage& message);

    // These are where the menus lead; the image viewer uses some of them too.
    Task<> copyImage(KivMessage message);
    Task<> forward(QList<KivMessage> messages);
    Task<> favorite(KivMessage message);
    Task<> downloadToDesktop(KivMessage message);
    Task<> saveAs(KivMessage message);
    Task<> saveImage(KivMessage message);
    Task<> addToStickers(KivMessage message);
    Task<> recall(KivMessage message);
    Task<> edit(KivMessage message);
    Task<> report(KivMessage message);
    Task<> remove(QList<KivMessage> messages);

private:
    void _changed();

    QWidget* _page;
    ChatController& _controller;
    MessageSelection& _selection;
    Hooks _hooks;
};

} // namespace quorvia
