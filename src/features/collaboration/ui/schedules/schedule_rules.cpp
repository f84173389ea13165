/*
 * Turns schedule times and reminder lengths into short display texts, and finds the next full
 * hour; the functions keep no state.
 */
#include "features/collaboration/ui/schedules/schedule_rules.h"

#include "base/text.h"

namespace quorvia {
namespace {

constexpr qint64 kMinutesPerDay = 24 * 60;
constexpr qint64 kMinutesPerHour = 60;

} // namespace

QString scheduleReminderText(qint64 minutes) {
    // 1500 minutes are no whole number of days but 25 whole hours; 0 stays in minutes.
    if (minutes >= kMinutesPerDay && minutes % kMinutesPerDay == 0) {
        return QString::number(minutes / kMinutesPerDay) + u"天"_s;
    }
    if (minutes < kMinutesPerHour || minutes % kMinutesPerHour != 0) {
        return QString::number(minutes) + u"分钟"_s;
    }
    return QString::number(minutes / kMinutesPerHour) + u"小时"_s;
}

QString scheduleDateText(QDate day) {
    return QString::number(day.year()) + u'-' + QString::number(day.month()) + u'-' + QString::number(day.day());
}

QString scheduleClockText(const QDateTime& time) {
    return time.time().toString(u"HH:mm"_s);
}

QDateTime scheduleNextFullHour(const QDateTime& now) {
    // 23:40 is cut to 23:00, and the added hour carries the date over.
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
    return hour.addSecs(60 * 60);
}

} // namespace quorvia
