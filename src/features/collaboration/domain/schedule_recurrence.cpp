#include "features/collaboration/domain/schedule_recurrence.h"

#include <algorithm>

namespace quorvia {

bool collaborationScheduleOccursOn(const EnterpriseSchedule& schedule, QDate day) {
    const QDate first = schedule.startAt.date();
    if (day < first || (schedule.recurrenceUntil && day > schedule.recurrenceUntil->date())) {
        return false;
    }
    switch (schedule.recurrenceType) {
    case ScheduleRepeat::none:
        return day <= schedule.endAt.date();
    case ScheduleRepeat::daily:
        return true;
    case ScheduleRepeat::weekly:
        // Not by elapsed time: a week in which the clocks change is not 7 times 24 hours long.
        return day.dayOfWeek() == first.dayOfWeek();
    case ScheduleRepeat::monthly:
        return day.day() == first.day();
    }
    return false;
}

QDateTime collaborationScheduleOccurrenceStart(const EnterpriseSchedule& schedule, QDate day) {
    if (schedule.recurrenceType == ScheduleRepeat::none) {
        return schedule.startAt;
    }
    const QTime time = schedule.startAt.time().addMSecs(-schedule.startAt.time().msec());
    const QDateTime start(day, time);
    if (start.isValid()) {
        return start;
    }
    // The clocks skip that time on this day, so the occurrence moves forward with them.
    return day.startOfDay().addMSecs(time.msecsSinceStartOfDay());
}

QDateTime collaborationScheduleOccurrenceEnd(const EnterpriseSchedule& schedule, QDate day) {
    return collaborationScheduleOccurrenceStart(schedule, day).addMSecs(schedule.startAt.msecsTo(schedule.endAt));
}

bool collaborationScheduleEnded(const EnterpriseSchedule& schedule, const QDateTime& moment) {
    switch (schedule.recurrenceType) {
    case ScheduleRepeat::daily:
    case ScheduleRepeat::weekly:
    case ScheduleRepeat::monthly:
        if (!schedule.recurrenceUntil) {
            return false;
        }
        // Every rule occurs at least once in any 62 days from its start, so this walks back two months at most.
        for (QDate day = schedule.recurrenceUntil->date(); day >= schedule.startAt.date(); day = day.addDays(-1)) {
            if (collaborationScheduleOccursOn(schedule, day)) {
                return collaborationScheduleOccurrenceEnd(schedule, day) < moment;
            }
        }
        break;
    case ScheduleRepeat::none:
        break;
    }
    // A single schedule, one whose repeat ends before it begins, and one of a rule unknown here end with their own end.
    return schedule.endAt < moment;
}

qsizetype collaborationScheduleOccurrenceCountOn(const QList<EnterpriseSchedule>& schedules, QDate day) {
    return std::ranges::count_if(
        schedules, [day](const EnterpriseSchedule& schedule) { return collaborationScheduleOccursOn(schedule, day); });
}

} // namespace quorvia
