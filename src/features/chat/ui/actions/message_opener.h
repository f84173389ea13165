#pragma once

#include "base/task.h"
#include "features/chat/domain/call/call_state.h"
#include "features/chat/domain/message/message.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorvia {

class ChatController;

/// Whether opening the file would run it: a program, a script, an installer or a shortcut.
[[nodiscard]] bool isLaunchable(const QString& path);

/// Downloads the file if need be and shows it: a picture in a page of its own, anything else in the system's
/// program for it, unless that would run it. Tells the user of a failure, and ends with `context`.
Task<> openFileMessage(QWidget* context, ChatController* controller, KivMessage message);

/// What a tap on a message does, outside multi-select. The history calls `open` for every kind but video, whose
/// tile takes its own taps, and for voice messages, which play where they are.
///
///     MessageOpener opener(controller, *history, {.jumpToMessage = [history](QString mid) { ... }});
///     opener.open(message);
class MessageOpener final : public QObject {
public:
    /// What the chat page lends. Missing actions are left out: a call then starts without the page's prompt,
    /// and the image viewer offers neither saving nor forwarding.
    struct Hooks {
        std::function<void(KivCallType)> startCall;
        /// Scrolls the history to the message with this id, loading older pages as need be.
        std::function<Task<>(QString)> jumpToMessage;
        std::function<Task<>(KivMessage)> saveImage;
        std::function<Task<>(KivMessage)> forwardImage;
    };

    /// Pages open over `context`, which also stands for the conversation while the image grid loads history.
    MessageOpener(ChatController& controller, QWidget& context, Hooks hooks = {});

    void setHooks(Hooks hooks) { _hooks = std::move(hooks); }

    /// A call record calls again; a file, an image or a card opens. Other kinds do nothing.
    Task<> open(KivMessage message);
    /// A friend's card opens the chat, anyone else's a friend request; a group's card opens the group or asks
    /// to join it.
    Task<> openCard(KivMessage message);
    /// Shows the image among the conversation's others, and locates the one that the viewer hands back.
    Task<> openImage(KivMessage message);

private:
    Task<> _openGroupCard(KivMessage message, QString groupId, QString name, QString avatar);
    Task<> _openPersonCard(QString uid, QString name, QString avatar, Json data);
    void _showChat();

    ChatController& _controller;
    QPointer<QWidget> _context;
    Hooks _hooks;
};

} // namespace quorvia
