#include "support/waiting.h"

#include "base/worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <string>

namespace quorvia::testing {
namespace {

void turn(QEventLoop::ProcessEventsFlags flags = {}) {
    QCoreApplication::processEvents(flags);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void waitUntil(const std::function<bool()>& condition, Duration deadline, std::source_location where) {
    const QDeadlineTimer limit(deadline);
    // Conditions may depend on what sends no event, such as a file.
    QTimer poll;
    poll.start(2ms);
    while (!condition()) {
        if (limit.hasExpired()) {
            throw std::logic_error(std::string("Waited in vain at ") + where.file_name() + ':' +
                                   std::to_string(where.line()));
        }
        turn(QEventLoop::WaitForMoreEvents);
    }
}

void settle() {
    // A few quiet turns, as one event often posts the next: a change, then a layout, then a repaint.
    constexpr int kQuietTurns = 3;
    for (int quiet = 0; quiet < kQuietTurns; ++quiet) {
        turn();
        if (hasReadyTasks() || hasPendingWork()) {
            waitUntil([] { return !hasReadyTasks() && !hasPendingWork(); });
            quiet = 0;
        }
    }
}

} // namespace quorvia::testing
