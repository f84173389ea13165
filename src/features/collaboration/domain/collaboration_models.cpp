/*
 * Builds the small collaboration records from the JSON rows of the service. The conversions go
 * through the shared `collaboration…` helpers, and `firstOf` covers fields that may arrive under
 * either of two names, such as "file_size" and "fileSize". `CollaborationRepository` calls these
 * functions on the "data" of a reply.
 */
#include "features/collaboration/domain/collaboration_models.h"

#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {

CollaborationDashboard CollaborationDashboard::fromJson(const Json& row) {
    return {
        .taskCount = collaborationInt(row["taskCount"]),
        .scheduleCount = collaborationInt(row["scheduleCount"]),
        .myApprovalCount = collaborationInt(row["myApprovalCount"]),
        .reviewCount = collaborationInt(row["reviewCount"]),
        .canManage = collaborationBool(row["canManage"]),
        .canCreateTask = collaborationBool(row["canCreateTask"]),
        .canCreateMeeting = collaborationBool(row["canCreateMeeting"]),
    };
}

CollaborationMember CollaborationMember::fromJson(const Json& row) {
    // Read first because the nick is worked out from the row and the uid together.
    const QString uid = collaborationText(row.firstOf({"uid", "id"}));
    return {
        .uid = uid,
        .nick = collaborationNick(row, uid),
        .collaborationNote = collaborationText(row.firstOf({"collaboration_note", "collaborationNote"})),
    };
}

QString CollaborationMember::displayName() const {
    // "Ann" with the note "Legal" gives "Ann · Legal". The explicit `QString` gives both branches
    // one type even where `+` yields a string builder.
    return collaborationNote.isEmpty() ? nick : QString(nick + u" · "_s + collaborationNote);
}

CollaborationNotice CollaborationNotice::fromJson(const Json& row) {
    return {
        .id = collaborationInt(row["id"]),
        .title = collaborationText(row["title"]),
        .content = collaborationText(row["content"]),
        .isRead = collaborationBool(row.firstOf({"is_read", "isRead"})),
        .createTime = collaborationDateOrEpoch(row.firstOf({"create_time", "createTime"})),
    };
}

CollaborationAttachment CollaborationAttachment::fromJson(const Json& row) {
    return {
        .id = collaborationInt(row["id"]),
        .fileName = collaborationText(row.firstOf({"file_name", "fileName"})),
        .fileSize = collaborationInt(row.firstOf({"file_size", "fileSize"})),
    };
}

// Keeps the hits as raw rows, so whoever shows them converts each list with the `fromJson` of its
// own record type.
CollaborationSearchResults CollaborationSearchResults::fromJson(const Json& reply) {
    return {
        .tasks = collaborationRows(reply["tasks"]),
        .schedules = collaborationRows(reply["schedules"]),
        .approvals = collaborationRows(reply["approvals"]),
        .meetings = collaborationRows(reply["meetings"]),
    };
}

} // namespace quorvia
