#include "base/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quorvia {
namespace {

/// Serves all its timers with one Qt timer, set for the earliest.
class SystemClock final : public Clock {
public:
    Instant now() const override { return std::chrono::floor<Duration>(std::chrono::system_clock::now()); }
    Duration elapsed() const override {
        return std::chrono::floor<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }

private:
    void nextDueChanged() override {
        const std::optional<Duration> due = nextDue();
        if (!due || !QCoreApplication::instance()) {
            return;
        }
        if (!_alarm) {
            _alarm = new QTimer(QCoreApplication::instance());
            _alarm->setSingleShot(true);
            _alarm->setTimerType(Qt::PreciseTimer);
            _alarm->callOnTimeout([this] { _ring(); });
        }
        // Qt counts milliseconds in an int, so a long wait is made in stages.
        _alarm->start(std::chrono::ceil<std::chrono::milliseconds>(std::clamp<Duration>(*due - elapsed(), 0s, 24h)));
    }

    /// One timer per turn of the event loop, so that what it resumes runs before the next one fires.
    void _ring() {
        if (const std::optional<Duration> due = nextDue(); due && *due <= elapsed()) {
            fireNext();
        }
        nextDueChanged();
    }

    QPointer<QTimer> _alarm;
};

Clock* replacement = nullptr;

} // namespace

Clock& Clock::current() {
    // Never destroyed: objects with static lifetime hold timers.
    static auto* system = new SystemClock;
    return replacement ? *replacement : *system;
}

Clock::~Clock() = default;

void Clock::setCurrent(Clock* clock) {
    replacement = clock;
}

Task<> Clock::delay(Duration duration) {
    const Completer<> done;
    _schedule(duration, [done] { done.complete(); });
    return done.task();
}

std::optional<Duration> Clock::nextDue() const {
    return _queue->empty() ? std::nullopt : std::optional(_queue->begin()->first.first);
}

bool Clock::isDueAt(Duration elapsed) const {
    const auto first = _queue->lower_bound({elapsed, 0});
    return first != _queue->end() && first->first.first == elapsed;
}

void Clock::fireNext() {
    const auto next = _queue->extract(_queue->begin());
    runGuarded(next.mapped());
}

Clock::Ticket Clock::_schedule(Duration wait, std::function<void()> callback) {
    const Ticket ticket(elapsed() + std::clamp<Duration>(wait, 0s, std::chrono::years(100)), ++_lastSerial);
    const auto place = _queue->emplace(ticket, std::move(callback)).first;
    if (place == _queue->begin()) {
        nextDueChanged();
    }
    return ticket;
}

void Timer::start(Duration wait, std::function<void()> callback) {
    stop();
    Clock& clock = _clock ? *_clock : Clock::current();
    _queue = clock._queue;
    _ticket = clock._schedule(wait, std::move(callback));
}

void Timer::startPeriodic(Duration interval, std::function<void()> callback) {
    start(interval, [this, interval, callback = std::move(callback)] {
        startPeriodic(interval, callback);
        callback();
    });
}

void Timer::stop() {
    if (const auto queue = std::exchange(_queue, {}).lock()) {
        // The callback dies outside the queue, as what it holds may stop other timers.
        const auto stopped = queue->extract(_ticket);
    }
}

bool Timer::isActive() const {
    const auto queue = _queue.lock();
    return queue && queue->contains(_ticket);
}

} // namespace quorvia
