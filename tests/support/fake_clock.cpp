/*
 * Moves time by hand: `advance` steps `_elapsed` from one due timer to the next, and
 * `advanceUntil` repeats it until its condition holds.
 */
#include "support/fake_clock.h"

#include "support/waiting.h"

#include <QDeadlineTimer>

namespace quorvia::testing {

FakeClock::FakeClock(Instant start) : _origin(start) {
    setCurrent(this);
}

FakeClock::~FakeClock() {
    setCurrent(nullptr);
}

void FakeClock::advance(Duration duration) {
    const Duration target = _elapsed + duration;
    _settle();
    // The next timer is looked up anew each turn, as a fired one may start another. From 0, timers
    // at 30 ms and 70 ms make `advance(100ms)` stop at 30, 70 and 100.
    for (auto due = nextDue(); due && *due <= target; due = nextDue()) {
        _elapsed = *due;
        fireNext();
        _settle();
    }
    _elapsed = target;
}

void FakeClock::_settle() const {
    if (_settling) {
        _settling();
    } else {
        settle();
    }
}

void FakeClock::advanceUntil(const std::function<bool()>& condition, Duration step, Duration limit) {
    const Duration end = _elapsed + limit;
    while (true) {
        if (_settling) {
            _settling();
        } else {
            const QDeadlineTimer moment(5ms);
            waitUntil([&] { return condition() || moment.hasExpired(); });
        }
        if (condition()) {
            return;
        }
        // Comes after the condition, so the last step still counts: steps of 100 ms with a limit
        // of 250 ms throw at 300.
        if (_elapsed >= end) {
            throw std::logic_error("The clock reached its limit before the condition held");
        }
        advance(step);
    }
}

} // namespace quorvia::testing
