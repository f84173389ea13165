/*
 * Reads a meeting from a service row and works out how it stands now. The stored status and the
 * clock are weighed together, so a label can change with time although the record does not.
 */
#include "features/collaboration/domain/enterprise_meeting.h"

#include "base/clock.h"
#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {

EnterpriseMeeting EnterpriseMeeting::fromJson(const Json& row) {
    return {
        .id = collaborationInt(row["id"]),
        .meetingNumber = collaborationText(row.firstOf({"meeting_no", "meetingNumber"})),
        .title = collaborationText(row["title"]),
        .description = collaborationText(row["description"]),
        .organizerUid = collaborationText(row.firstOf({"organizer_uid", "organizerUid"})),
        .organizerNick = collaborationText(row.firstOf({"organizer_nick", "organizerNick"})),
        .startAt = collaborationDateOrEpoch(row.firstOf({"start_at", "startAt"})),
        .endAt = collaborationDateOrEpoch(row.firstOf({"end_at", "endAt"})),
        .minutesContent = collaborationText(row.firstOf({"minutes_content", "minutesContent"})),
        .status = collaborationCode<MeetingStatus>(row["status"]),
        .linkedTaskId = collaborationNullableInt(row.firstOf({"linked_task_id", "linkedTaskId"})),
    };
}

bool EnterpriseMeeting::ended() const {
    // The comparison is strict: at the very instant of endAt the meeting is not yet over. An
    // unreadable end was read as the epoch and so counts as past.
    return status == MeetingStatus::ended || toInstant(endAt) < Clock::current().now();
}

QString EnterpriseMeeting::statusLabel() const {
    // Cancellation must be tested first, or a cancelled meeting whose end has passed would be
    // called ended.
    if (status == MeetingStatus::cancelled) {
        return u"已取消"_s;
    }
    if (ended()) {
        return u"已结束"_s;
    }
    const bool started = status == MeetingStatus::inProgress || toInstant(startAt) < Clock::current().now();
    return started ? u"进行中"_s : u"计划中"_s;
}

} // namespace quorvia
