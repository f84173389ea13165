#pragma once

#include "base/json.h"

#include <atomic>
#include <concepts>
#include <limits>

namespace quorvia {

/// A time value as the epoch milliseconds by which conversations and messages are ordered; 0 when unreadable.
/// It is a date text or a number, which counts seconds when it has exactly ten characters.
[[nodiscard]] qint64 timeRank(const Json& value);

/// A rank that is worked out at its first use. Threads that race work out the same number.
class LazyRank {
public:
    template <std::invocable Compute>
    [[nodiscard]] qint64 get(Compute compute) const {
        qint64 rank = _rank.load(std::memory_order_relaxed);
        if (rank == kUnknown) {
            rank = compute();
            _rank.store(rank, std::memory_order_relaxed);
        }
        return rank;
    }

private:
    static constexpr qint64 kUnknown = std::numeric_limits<qint64>::min();

    mutable std::atomic<qint64> _rank = kUnknown;
};

} // namespace quorvia
