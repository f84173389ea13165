/*
 * Tests on which days a schedule occurs, when an occurrence starts and ends, and when the whole
 * schedule is over. Schedules are built from JSON as the server would send them, and most rules
 * are laid out as tables of cases. The last test switches the process to a zone with summer time,
 * because day arithmetic goes wrong most easily there.
 */
#include "features/collaboration/domain/schedule_recurrence.h"
#include "support/printers.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <ctime>

namespace quorvia::testing {
namespace {

// The repeat is a plain number so that an unknown one such as 7 can be tried. Without an until the
// repetition has no end.
EnterpriseSchedule schedule(int repeat, const char* start, const char* end, const char* until = "") {
    return EnterpriseSchedule::fromJson(
        Json::object({{"recurrence_type", repeat}, {"start_at", start}, {"end_at", end}, {"recurrence_until", until}}));
}

/// The days of the first five months of 2024 on which it occurs.
QString daysOf(const EnterpriseSchedule& schedule) {
    QStringList days;
    // Stops on reaching June, which also bounds schedules that repeat forever.
    for (QDate day(2024, 1, 1); day.month() <= 5; day = day.addDays(1)) {
        if (collaborationScheduleOccursOn(schedule, day)) {
            days.append(day.toString("M/d"));
        }
    }
    return days.join(' ');
}

void setZone(const QByteArray& zone) {
    qputenv("TZ", zone);
    // Makes the C library take up the changed variable.
    tzset();
}

TEST(ScheduleRecurrence, OccursOnTheDaysOfItsRule) {
    // A single event occurs on each day it touches, but a repeated one just on the days it starts:
    // the weekly case lasts until 10 January and lists 1/8 alone for that week. The until day is
    // included. A monthly event on the 31st skips shorter months instead of moving to their last
    // day.
    const std::pair<EnterpriseSchedule, QString> cases[]{
        {schedule(0, "2024-01-02 22:00", "2024-01-04 01:00"), "1/2 1/3 1/4"},
        {schedule(0, "2024-01-02 22:00", "2024-01-01 01:00"), ""},
        {schedule(1, "2024-02-28 09:00", "2024-02-28 10:00", "2024-03-01 00:00"), "2/28 2/29 3/1"},
        {schedule(2, "2024-01-08 10:00", "2024-01-10 11:00", "2024-01-22 00:00"), "1/8 1/15 1/22"},
        {schedule(3, "2024-01-31 10:00", "2024-01-31 11:00"), "1/31 3/31 5/31"},
        {schedule(7, "2024-01-02 10:00", "2024-01-02 11:00"), ""},
    };
    QList<EnterpriseSchedule> all;
    for (const auto& [each, days] : cases) {
        EXPECT_EQ(daysOf(each), days);
        all.append(each);
    }
    // A cancelled schedule still counts: on 2 January the first case and its cancelled copy make
    // 2, and the others add nothing.
    all << cases[0].first;
    all.last().status = ScheduleStatus::cancelled;
    EXPECT_EQ(collaborationScheduleOccurrenceCountOn(all, {2024, 1, 2}), 2);
}

TEST(ScheduleRecurrence, AnOccurrenceKeepsTheTimeOfDayAndTheLength) {
    const QDate day(2024, 1, 2);
    // The start loses its milliseconds but the length keeps them: 59 minutes 29.5 seconds after
    // 09:00:30 is 09:59:59.5.
    const EnterpriseSchedule daily = schedule(1, "2024-01-01 09:00:30.500", "2024-01-01 10:00");
    EXPECT_EQ(collaborationScheduleOccurrenceStart(daily, day), QDateTime(day, {9, 0, 30}));
    EXPECT_EQ(collaborationScheduleOccurrenceEnd(daily, day), QDateTime(day, {9, 59, 59, 500}));

    // The day asked for lies in the middle of the event, and the answer is the event's own start
    // and end, not the part within that day.
    const EnterpriseSchedule single = schedule(0, "2024-01-01 22:00", "2024-01-03 01:00");
    EXPECT_EQ(collaborationScheduleOccurrenceStart(single, day), single.startAt);
    EXPECT_EQ(collaborationScheduleOccurrenceEnd(single, day), single.endAt);
}

TEST(ScheduleRecurrence, HasEndedWhenItsLastOccurrenceHas) {
    // An overnight event shows why the last occurrence's end decides: repeated until 5 January, it
    // starts then at 23:00 and runs to 01:00, so it is not over at 00:30 on the 6th.
    const struct {
        EnterpriseSchedule schedule;
        const char* moment;
        bool ended;
    } cases[]{
        {schedule(0, "2024-01-02 09:00", "2024-01-03 10:00"), "2024-01-03 09:59", false},
        {schedule(0, "2024-01-02 09:00", "2024-01-03 10:00"), "2024-01-03 10:01", true},
        {schedule(2, "2024-01-01 09:00", "2024-01-01 10:00"), "2030-01-01 00:00", false},
        {schedule(1, "2024-01-01 09:00", "2024-01-01 10:00"), "2030-01-01 00:00", false},
        // The repeat end's day still has its occurrence.
        {schedule(2, "2024-01-01 09:00", "2024-01-01 10:00", "2024-01-15 00:00"), "2024-01-15 09:59", false},
        {schedule(2, "2024-01-01 09:00", "2024-01-01 10:00", "2024-01-15 00:00"), "2024-01-15 10:01", true},
        // On a day without an occurrence the last one counts.
        {schedule(2, "2024-01-01 09:00", "2024-01-01 10:00", "2024-01-19 00:00"), "2024-01-16 00:00", true},
        {schedule(3, "2024-01-31 09:00", "2024-01-31 10:00", "2024-03-30 00:00"), "2024-02-01 00:00", true},
        {schedule(3, "2024-01-31 09:00", "2024-01-31 10:00", "2024-03-31 00:00"), "2024-02-01 00:00", false},
        {schedule(1, "2024-01-01 23:00", "2024-01-02 01:00", "2024-01-05 00:00"), "2024-01-06 00:30", false},
        {schedule(1, "2024-01-05 09:00", "2024-01-05 10:00", "2024-01-01 00:00"), "2024-01-05 10:01", true},
        {schedule(7, "2024-01-05 09:00", "2024-01-05 10:00"), "2024-01-05 10:01", true},
    };
    for (const auto& [each, moment, ended] : cases) {
        EXPECT_EQ(collaborationScheduleEnded(each, QDateTime::fromString(moment, "yyyy-MM-dd HH:mm")), ended)
            << qToUnderlying(each.recurrenceType) << " at " << moment;
    }
}

TEST(ScheduleRecurrence, SurvivesAChangeOfTheClocks) {
    // The old zone is captured here, before it is replaced, and put back even if the assertion
    // below leaves the test early.
    const auto restore = qScopeGuard([zone = qgetenv("TZ")] { setZone(zone); });
    // One hour ahead of UTC, with summer time starting on the last Sunday of March, which is the
    // 31st in 2024.
    setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const QDate shortDay(2024, 3, 31);
    // Proves that the zone took effect; without a day of 23 hours the checks below would show
    // nothing.
    ASSERT_EQ(shortDay.startOfDay().secsTo(shortDay.addDays(1).startOfDay()), 23 * 3600);

    // From midnight on 25 March to midnight on 1 April is 167 hours, so dividing elapsed time by
    // 24 would count six days and miss 4/1.
    EXPECT_EQ(daysOf(schedule(2, "2024-03-25 10:00", "2024-03-25 11:00", "2024-04-10")), "3/25 4/1 4/8");
    const EnterpriseSchedule nightly = schedule(1, "2024-03-25 02:30", "2024-03-25 02:45");
    // The clocks jump from 02:00 to 03:00 that day, so 02:30 does not exist and the occurrence
    // starts at 03:30.
    EXPECT_EQ(collaborationScheduleOccurrenceStart(nightly, shortDay), QDateTime(shortDay, {3, 30}));
}

} // namespace
} // namespace quorvia::testing
