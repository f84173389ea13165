/*
 * Polls whether a conversation's page can be seen and passes the answer to the controller.
 * Reporters register in a process-wide list, and the newest one for a given controller and
 * generation speaks for the others. Lifecycle changes are handled between the ticks of the timer.
 * Destruction withdraws the visibility, closes the chat and cancels audio recording.
 */
#include "features/chat/ui/conversation/visibility_reporter.h"

#include "core/platform/app_lifecycle.h"
#include "core/platform/kiv_windows_desktop.h"
#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/kit/navigation/navigator.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quorvia {
namespace {

constexpr std::chrono::milliseconds kReportInterval{350};

/// Oldest first, which is the order in which their pages are stacked.
std::vector<const VisibilityReporter*>& livingReporters() {
    static std::vector<const VisibilityReporter*> reporters;
    return reporters;
}

/// The route that each cover speaks for.
QHash<const ui::Route*, QPointer<ui::Route>>& covers() {
    // The key serves as an address to compare. The value turns null when the route it names is
    // destroyed, and then matches no page.
    static QHash<const ui::Route*, QPointer<ui::Route>> spokenFor;
    return spokenFor;
}

/// Whether the widget's route is current, or the top route speaks for it.
bool isSeen(QWidget& widget) {
    const ui::Route* route = ui::Route::holding(&widget);
    const ui::Route* top = route ? ui::Navigator::of(route)->top() : nullptr;
    return top && (top == route || covers().value(top) == route);
}

} // namespace

VisibilityReporter::VisibilityReporter(ChatController& controller, QWidget& page)
    : _controller(&controller),
      _page(page),
      _chat(*controller.activeChat()),
      _generation(controller.activeChatGeneration()) {
    livingReporters().push_back(this);
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this, &VisibilityReporter::_followLifecycle);
    _timer.startPeriodic(kReportInterval, [this] { report(); });
}

VisibilityReporter::~VisibilityReporter() {
    // Leaves the list first, so that no other reporter's search meets a destroyed entry.
    std::erase(livingReporters(), this);
    if (_controller && !_controller->isDisposed()) {
        _controller->setIosChatPageVisible(_chat, _generation, false);
        _controller->closeChat(_chat, _generation);
        _controller->cancelChatAudioRecording();
    }
}

Task<> VisibilityReporter::report() {
    std::optional<bool> foreground;
    try {
        foreground = co_await KivWindowsDesktop::isWindowForeground();
    } catch (const std::exception&) {
        // A host that cannot say must not keep the history from loading.
    }
    _tell(foreground.value_or(true) && isSeen(_page));
}

void VisibilityReporter::_followLifecycle(host_api::LifecycleState state) {
    using enum host_api::LifecycleState;
    if (state == resumed) {
        report();
    } else if (state == detached || (_controller && !_controller->hasTransientNativeUiLease())) {
        _tell(false);
    }
}

void VisibilityReporter::_tell(bool visible) {
    // Searches from the newest. This reporter is listed for its whole life and matches itself, so
    // the search cannot come up empty.
    const auto topmost =
        std::find_if(livingReporters().rbegin(), livingReporters().rend(), [this](const VisibilityReporter* other) {
            return other->_controller == _controller && other->_generation == _generation;
        });
    if (_controller && *topmost == this) {
        _controller->setIosChatPageVisible(_chat, _generation, visible);
    }
}

bool isOnCurrentRoute(QWidget& widget) {
    const ui::Route* route = ui::Route::holding(&widget);
    return route && ui::Navigator::of(route)->top() == route;
}

void reportThroughCover(QWidget& view, ui::Route& cover) {
    covers().insert(&cover, ui::Route::holding(&view));
    // Captures only the address, since the route is being destroyed when this runs. Without the
    // removal, a later route at the same address would inherit the entry.
    QObject::connect(&cover, &QObject::destroyed, [key = &cover] { covers().remove(key); });
}

} // namespace quorvia
