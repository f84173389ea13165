/*
 * Converts an epoch number in either unit to an instant and gives none if the multiplication
 * overflows.
 */
#pragma once

#include "base/date_time.h"

#include <QtNumeric>

#include <optional>

namespace quorvia {

// Each value is the unit's length in milliseconds and serves as the factor: 5 seconds become 5000.
enum class EpochUnit : qint64 { seconds = 1000, milliseconds = 1 };

/// None for a number beyond the calendar.
[[nodiscard]] inline std::optional<Instant> fromEpochNumber(qint64 number, EpochUnit unit) {
    qint64 milliseconds = 0;
    return qMulOverflow(number, static_cast<qint64>(unit), &milliseconds) ? std::nullopt
                                                                          : fromEpochMilliseconds(milliseconds);
}

} // namespace quorvia
