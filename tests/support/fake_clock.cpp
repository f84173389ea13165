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
    settle();
    for (auto due = nextDue(); due && *due <= target; due = nextDue()) {
        _elapsed = *due;
        fireNext();
        settle();
    }
    _elapsed = target;
}

void FakeClock::advanceUntil(const std::function<bool()>& condition, Duration step, Duration limit) {
    const Duration end = _elapsed + limit;
    while (true) {
        const QDeadlineTimer moment(5ms);
        waitUntil([&] { return condition() || moment.hasExpired(); });
        if (condition()) {
            return;
        }
        if (_elapsed >= end) {
            throw std::logic_error("The clock reached its limit before the condition held");
        }
        advance(step);
    }
}

} // namespace quorvia::testing
