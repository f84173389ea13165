#pragma once

#include "base/clock.h"
#include "base/random.h"

#include <QRandomGenerator>

#include <functional>
#include <initializer_list>

namespace quorvia::testing {

/// A clock that moves only when told to. While it lives it is the process's clock.
class FakeClock final : public Clock {
public:
    /// Wednesday, 17 June 2026, 10:30 in the tests' zone.
    static constexpr Instant kStart = std::chrono::sys_days(2026y / 6 / 17) + 2h + 30min;

    explicit FakeClock(Instant start = kStart);
    ~FakeClock() override;

    Instant now() const override { return _origin + _elapsed; }
    Duration elapsed() const override { return _elapsed; }

    /// Fires every timer on the way at its own time, and lets what it starts settle before the next.
    void advance(Duration duration);
    /// Moves in steps, giving the network a moment after each, until the condition holds; throws past the limit.
    void advanceUntil(const std::function<bool()>& condition, Duration step = 100ms, Duration limit = 10min);
    /// Whether a timer falls due at this `elapsed()` time.
    using Clock::isDueAt;
    /// Makes the wall clock jump. Timers do not notice.
    void setNow(Instant instant) { _origin = instant - _elapsed; }
    /// What runs after each timer, and between the steps of `advanceUntil`; by default `settle`, and a few
    /// milliseconds for the network in `advanceUntil`. A test that must repeat itself waits for the network here.
    void setSettling(std::function<void()> settling) { _settling = std::move(settling); }

private:
    void _settle() const;

    Instant _origin;
    Duration _elapsed = 0s;
    std::function<void()> _settling;
};

/// A repeatable random source. While it lives it is the process's source.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(quint32 seed = 1) : _generator(seed) { setCurrent(this); }
    ~SeededRandom() override { setCurrent(nullptr); }

    qint64 below(qint64 bound) override { return _generator.bounded(bound); }

private:
    QRandomGenerator _generator;
};

/// A repeatable random source that only its holder draws from, so that what others draw cannot shift its numbers.
class PrivateRandom final : public Random {
public:
    /// Seeded by all the numbers given, such as a run's seed and the number of a client in it.
    explicit PrivateRandom(std::initializer_list<quint32> seed) : _generator(seed.begin(), qsizetype(seed.size())) {}

    qint64 below(qint64 bound) override { return _generator.bounded(bound); }

private:
    QRandomGenerator _generator;
};

} // namespace quorvia::testing
