/*
 * Joins the day and time pickers into one answer and works out the range of days they may offer.
 */
#include "features/collaboration/ui/common/date_time_flow.h"

#include "base/clock.h"
#include "shared/components/kit/pickers/date_time_pickers.h"

namespace quorvia {

Task<std::optional<QDateTime>> pickDateTime(QWidget* context, DateTimeFlowOptions options) {
    const std::optional<QDate> day = co_await ui::pickDate(
        context, {.initial = options.initial.date(), .first = options.first, .last = options.last});
    if (!day) {
        co_return std::nullopt;
    }
    // Stands as the answer's time when only the day is asked for.
    QTime time = options.initial.time();
    if (options.withTime) {
        const std::optional<QTime> picked = co_await ui::pickTime(context, QTime(time.hour(), time.minute()));
        if (!picked) {
            co_return std::nullopt;
        }
        time = *picked;
    }
    // Seconds are dropped on both paths: an initial 14:25:40 kept without the time picker becomes
    // 14:25:00.
    co_return QDateTime(*day, QTime(time.hour(), time.minute()));
}

DayRange daysAroundNow(int before, int after) {
    const QDateTime now = toLocalDateTime(Clock::current().now());
    // 64 bits wide, so that the products below are too. Whole spans of 86400 seconds are added to
    // now, and only the result is cut to a date.
    constexpr qint64 kDay = 24 * 60 * 60;
    return {.first = now.addSecs(-before * kDay).date(), .last = now.addSecs(after * kDay).date()};
}

} // namespace quorvia
