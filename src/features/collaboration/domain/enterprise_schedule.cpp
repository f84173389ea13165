/*
 * Reads a calendar schedule from a service row and words its repeat rule. Dates and codes go
 * through the shared collaboration readers, which replace unreadable input instead of failing.
 */
#include "features/collaboration/domain/enterprise_schedule.h"

#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {

QString scheduleRepeatLabel(ScheduleRepeat code) {
    switch (code) {
    case ScheduleRepeat::daily:
        return u"每天"_s;
    case ScheduleRepeat::weekly:
        return u"每周"_s;
    case ScheduleRepeat::monthly:
        return u"每月"_s;
    // A code that the enumeration does not name is worded like a schedule without repeat, although
    // it occurs on no day.
    default:
        return u"不重复"_s;
    }
}

// Start and end fall back to the epoch, but an unreadable recurrenceUntil stays empty, which the
// recurrence rules take as a repeat without end. A missing reminder becomes 0.
EnterpriseSchedule EnterpriseSchedule::fromJson(const Json& row) {
    return {
        .id = collaborationInt(row["id"]),
        .title = collaborationText(row["title"]),
        .description = collaborationText(row["description"]),
        .creatorUid = collaborationText(row.firstOf({"creator_uid", "creatorUid"})),
        .creatorNick = collaborationText(row.firstOf({"creator_nick", "creatorNick"})),
        .startAt = collaborationDateOrEpoch(row.firstOf({"start_at", "startAt"})),
        .endAt = collaborationDateOrEpoch(row.firstOf({"end_at", "endAt"})),
        .allDay = collaborationBool(row.firstOf({"all_day", "allDay"})),
        .reminderMinutes = collaborationInt(row.firstOf({"reminder_minutes", "reminderMinutes"})),
        .recurrenceType = collaborationCode<ScheduleRepeat>(row.firstOf({"recurrence_type", "recurrenceType"})),
        .recurrenceUntil = collaborationDate(row.firstOf({"recurrence_until", "recurrenceUntil"})),
        .linkedTaskId = collaborationNullableInt(row.firstOf({"linked_task_id", "linkedTaskId"})),
        .status = collaborationCode<ScheduleStatus>(row["status"]),
    };
}

} // namespace quorvia
