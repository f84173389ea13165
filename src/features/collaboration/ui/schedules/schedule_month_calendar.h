#pragma once

#include "shared/components/kit/kit.h"

#include <QDate>

#include <functional>
#include <optional>

namespace quorvia {

/// The cells of one month in whole weeks that begin on Sunday: 4, 5 or 6 rows of 7.
struct MonthLayout {
    QDate first;
    /// The weekday of the first day, counted from Sunday as 0.
    int lead = 0;
    int days = 0;

    [[nodiscard]] static MonthLayout of(QDate anyDay);

    [[nodiscard]] int cellCount() const { return (lead + days + 6) / 7 * 7; }
    /// None for the empty cells before the first day and after the last.
    [[nodiscard]] std::optional<QDate> dayAt(int cell) const;
};

struct MonthCalendarOptions {
    /// Its month is the month shown.
    ui::Value<QDate> selected;
    ui::Value<QDate> today;
    /// How many schedules occur on a day.
    std::function<int(QDate)> countOn;
    /// A day of the shown month was tapped.
    std::function<void(QDate)> onSelect;
    /// The first day of the month that the user moved to.
    std::function<void(QDate)> onMonth;
};

/// The month grid of the schedule centre: the month's title between its two arrows, the weekdays, and a cell per
/// day with a dot for each schedule on it, up to three.
[[nodiscard]] QWidget* scheduleMonthCalendar(MonthCalendarOptions options);

/// As the grid announces a day: "3月5日，2项日程", or "3月5日，无日程".
[[nodiscard]] QString scheduleDayCellName(QDate day, int count);

} // namespace quorvia
