#pragma once

#include "base/task.h"

#include <QDate>
#include <QDateTime>

#include <optional>

class QWidget;

namespace quorvia {

struct DateTimeFlowOptions {
    /// Local. The date picker opens on its day, or the allowed day nearest to it, and the time picker on its time.
    QDateTime initial;
    QDate first;
    QDate last;
    /// Without it only the day is asked for, and the initial time of day is kept.
    bool withTime = true;
};

/// The one way a collaboration form asks for a point in time: a day, then a time of day. Answers the local time
/// with zero seconds, or none when the user cancels either picker. Ends with `context`.
Task<std::optional<QDateTime>> pickDateTime(QWidget* context, DateTimeFlowOptions options);

/// The days that are `before` days back and `after` days ahead of now, in the local zone, for the pickers' bounds.
struct DayRange {
    QDate first;
    QDate last;
};
[[nodiscard]] DayRange daysAroundNow(int before, int after);

} // namespace quorvia
