/*
 * Turns a request into the fields that schedules and meetings share, and those fields back into
 * reply columns.
 */
#include "standin/collaboration/appointment.h"

#include "standin/collaboration/wire.h"

#include <limits>

namespace standin::collaboration {

Appointment Appointment::read(const Call& call, const QList<Id>& allowed) {
    Appointment appointment{
        .owner = call.userId(),
        .linkedTask = call.numberOr("linkedTaskId"),
        .title = call.text("title"),
        .description = call.textOr("description"),
        .startAt = timeOf(call, "startAt"),
        .endAt = timeOf(call, "endAt"),
        .reminderMinutes = numberWithin(call, "reminderMinutes", 0, std::numeric_limits<int>::max()),
        .participants = Office::chosen(call, "participantUids", allowed),
    };
    // Equal times pass, so an appointment may take no time at all.
    require(appointment.endAt >= appointment.startAt, "结束时间不能早于开始时间");
    return appointment;
}

// Takes `columns` by value, so the caller's own object stays as it was. A shared key such as
// `title` replaces one already given.
QJsonObject Appointment::row(QJsonObject columns) const {
    columns["id"] = id;
    columns["title"] = title;
    columns["description"] = description;
    columns["start_at"] = timeJson(startAt);
    columns["end_at"] = timeJson(endAt);
    columns["reminder_minutes"] = reminderMinutes;
    columns["linked_task_id"] = idJson(linkedTask);
    return columns;
}

} // namespace standin::collaboration
