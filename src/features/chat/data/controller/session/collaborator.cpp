/*
 * Ties waits, timers and delayed writes to the session's life through its `disposing` signal:
 * coroutines end, timers stop, and a requested write runs at once. From then on, starting a timer
 * or requesting a write does nothing.
 */
#include "features/chat/data/controller/session/collaborator.h"

#include "base/async.h"

#include <functional>
#include <utility>

namespace quorvia {

Collaborator::Collaborator(SessionContext& context) : _context(context) {
    connect(&context, &SessionContext::disposing, this, [this] { endTasksOf(this); });
}

SessionTimer::SessionTimer(SessionContext& context) : _context(context), _timer(context.clock()) {
    connect(&context, &SessionContext::disposing, this, &SessionTimer::stop);
}

void SessionTimer::start(Duration wait, std::function<void()> callback) {
    if (!_context.isDisposed()) {
        _timer.start(wait, std::move(callback));
    }
}

void SessionTimer::startPeriodic(Duration interval, std::function<void()> callback) {
    if (!_context.isDisposed()) {
        _timer.startPeriodic(interval, std::move(callback));
    }
}

CoalescedWrite::CoalescedWrite(SessionContext& context, std::function<void()> write)
    : Collaborator(context), _write(std::move(write)) {
    connect(&context, &SessionContext::disposing, this, &CoalescedWrite::flush);
}

void CoalescedWrite::request() {
    // The flag goes up with the first request, so three in one turn give one write.
    if (!_context.isDisposed() && !std::exchange(_requested, true)) {
        _flushSoon();
    }
}

void CoalescedWrite::flush() {
    // Lowered before the write, so that a request made inside it gets a turn of its own.
    if (std::exchange(_requested, false)) {
        _write();
    }
}

Task<> CoalescedWrite::_flushSoon() {
    co_await nextTurn();
    flush();
}

} // namespace quorvia
