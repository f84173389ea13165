/*
 * Builds tasks, the members' feedback and comments from the service's rows, and words a task's
 * status. The three readers share the same helpers, so a field that is absent or malformed yields
 * a default and the rest of the row is still read. Dates that may rightly be missing stay empty,
 * whereas a comment's creation time falls back to the epoch.
 */
#include "features/collaboration/domain/enterprise_task.h"

#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {

QString taskStatusLabel(TaskStatus code) {
    switch (code) {
    case TaskStatus::inProgress:
        return u"进行中"_s;
    case TaskStatus::done:
        return u"已完成"_s;
    case TaskStatus::cancelled:
        return u"已取消"_s;
    // Covers notStarted and any number that the enumeration does not name.
    default:
        return u"待开始"_s;
    }
}

// Priority and audience pass their own fallbacks because 0 would be wrong for them: a missing
// priority would read as low, and no audience has the code 0. The status needs none, since 0 is
// notStarted. A linked schedule that is absent stays empty rather than becoming id 0.
EnterpriseTask EnterpriseTask::fromJson(const Json& row) {
    return {
        .id = collaborationInt(row["id"]),
        .title = collaborationText(row["title"]),
        .description = collaborationText(row["description"]),
        .creatorUid = collaborationText(row.firstOf({"creator_uid", "creatorUid"})),
        .assigneeUid = collaborationText(row.firstOf({"assignee_uid", "assigneeUid"})),
        .assigneeNick = collaborationText(row.firstOf({"assignee_nick", "assigneeNick"})),
        .priority = collaborationCode(row["priority"], TaskPriority::normal),
        .status = collaborationCode<TaskStatus>(row["status"]),
        .progress = collaborationInt(row["progress"]),
        .dueAt = collaborationDate(row.firstOf({"due_at", "dueAt"})),
        .linkedScheduleId = collaborationNullableInt(row.firstOf({"linked_schedule_id", "linkedScheduleId"})),
        .myAcknowledgedAt = collaborationDate(row.firstOf({"my_acknowledged_at", "myAcknowledgedAt"})),
        .myProgress = collaborationInt(row.firstOf({"my_progress", "myProgress"})),
        .myReportText = collaborationText(row.firstOf({"my_report_text", "myReportText"})),
        .myReportedAt = collaborationDate(row.firstOf({"my_reported_at", "myReportedAt"})),
        .audienceType = collaborationCode(row.firstOf({"audience_type", "audienceType"}), TaskAudience::chosenFriends),
        .audienceCount = collaborationInt(row.firstOf({"audience_count", "audienceCount"})),
        .acknowledgedCount = collaborationInt(row.firstOf({"acknowledged_count", "acknowledgedCount"})),
        .reportCount = collaborationInt(row.firstOf({"report_count", "reportCount"})),
    };
}

// The member's uid is not stored. It serves to make a name when the row has none: uid "42" without
// a nick gives "用户 42".
EnterpriseTaskMemberFeedback EnterpriseTaskMemberFeedback::fromJson(const Json& row) {
    return {
        .nick = collaborationNick(row, collaborationText(row["uid"])),
        .progress = collaborationInt(row["progress"]),
        .reportText = collaborationText(row.firstOf({"report_text", "reportText"})),
        .acknowledgedAt = collaborationDate(row.firstOf({"acknowledged_at", "acknowledgedAt"})),
        .reportedAt = collaborationDate(row.firstOf({"reported_at", "reportedAt"})),
    };
}

// The author's nick is left empty when the row lacks it; unlike the member feedback, no name is
// made from the uid here.
EnterpriseTaskComment EnterpriseTaskComment::fromJson(const Json& row) {
    return {
        .authorUid = collaborationText(row.firstOf({"author_uid", "authorUid"})),
        .authorNick = collaborationText(row.firstOf({"author_nick", "authorNick"})),
        .content = collaborationText(row["content"]),
        .createTime = collaborationDateOrEpoch(row.firstOf({"create_time", "createTime"})),
    };
}

} // namespace quorvia
