#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "features/chat/domain/conversation/chat.h"
#include "host_api/host_api.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvia {

class ChatController;

/// Keeps telling the controller whether the user can see the conversation that was open when it started, and closes
/// that conversation when it goes. Of several pages that show one conversation, only the topmost reports.
class VisibilityReporter final : public QObject {
public:
    /// A conversation must be open.
    VisibilityReporter(ChatController& controller, QWidget& page);
    ~VisibilityReporter() override;

    Task<> report();

private:
    void _followLifecycle(host_api::LifecycleState state);
    void _tell(bool visible);

    QPointer<ChatController> _controller;
    QWidget& _page;
    KivChat _chat;
    int _generation;
    Timer _timer;
};

/// Whether the widget is on the top route, with not even a dialog over it.
[[nodiscard]] bool isOnCurrentRoute(QWidget& widget);

namespace ui {
class Route;
}

/// While `cover` is the top route, the conversation under it still reports itself seen: a page that loads the
/// conversation's history over it speaks for it, since the controller asks for history only while it is seen.
void reportThroughCover(QWidget& view, ui::Route& cover);

} // namespace quorvia
