#pragma once

#include "base/date_time.h"
#include "base/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace quorvia {

/// The source of time and of timers. Tests put a fake in its place and move it by hand.
class Clock {
public:
    /// The process's clock, for code that is handed none: screens, value readers and static services.
    [[nodiscard]] static Clock& current();

    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock();

    /// Wall-clock time, which may jump.
    [[nodiscard]] virtual Instant now() const = 0;
    [[nodiscard]] qint64 nowMs() const { return toEpochMilliseconds(now()); }
    /// Time since an arbitrary start, which never jumps: for measuring.
    [[nodiscard]] virtual Duration elapsed() const = 0;

    Task<> delay(Duration duration);

protected:
    Clock() = default;

    /// Replaces the process's clock; null brings the real one back.
    static void setCurrent(Clock* clock);

    /// The `elapsed()` time of the earliest timer.
    [[nodiscard]] std::optional<Duration> nextDue() const;
    /// Whether a timer falls due at this `elapsed()` time.
    [[nodiscard]] bool isDueAt(Duration elapsed) const;
    void fireNext();
    virtual void nextDueChanged() {}

private:
    friend class Timer;

    /// The due time, then a serial number: timers due together fire in the order they were started.
    using Ticket = std::pair<Duration, std::uint64_t>;
    using Queue = std::map<Ticket, std::function<void()>>;

    Ticket _schedule(Duration wait, std::function<void()> callback);

    std::shared_ptr<Queue> _queue = std::make_shared<Queue>();
    std::uint64_t _lastSerial = 0;
};

/// A timer that stops with its holder. Its callback may restart, stop or destroy it.
class Timer {
public:
    /// Runs on whichever clock is current when it starts.
    Timer() = default;
    explicit Timer(Clock& clock) : _clock(&clock) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { stop(); }

    /// Both replace what was running.
    void start(Duration wait, std::function<void()> callback);
    void startPeriodic(Duration interval, std::function<void()> callback);
    void stop();

    /// A single shot is no longer active inside its callback.
    [[nodiscard]] bool isActive() const;

private:
    Clock* _clock = nullptr;
    std::weak_ptr<Clock::Queue> _queue;
    Clock::Ticket _ticket;
};

} // namespace quorvia
