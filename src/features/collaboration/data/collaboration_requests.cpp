/*
 * Turns the filters and drafts of the screens into the form fields that `CollaborationRepository`
 * sends. Free text is trimmed, enums travel as their underlying numbers, flags as 1 or 0 and lists
 * of uids as comma-separated text. An optional value that is unset becomes a null `Json`. Nothing
 * is validated on the way.
 */
#include "features/collaboration/data/collaboration_requests.h"

#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {
namespace {

Json timeField(const std::optional<QDateTime>& time) {
    return time ? Json(collaborationDateTimeText(*time)) : Json();
}

// "  tax " becomes "tax", while "   " becomes null, so a blank search box sets no text to filter
// by.
Json trimmedUnlessBlank(const QString& text) {
    return isBlank(text) ? Json() : Json(trim(text));
}

QString joined(const OrderedSet<QString>& uids) {
    return uids.toList().join(u',');
}

} // namespace

// `overdue` is 1 or null, never 0.
Form TaskFilter::toForm() const {
    return {
        {"status", status ? Json(qToUnderlying(*status)) : Json()},
        {"keyword", trimmedUnlessBlank(keyword)},
        {"assigneeUid", trimmedUnlessBlank(assigneeUid)},
        {"overdue", overdue ? Json(1) : Json()},
    };
}

Form TaskDraft::toForm() const {
    Form form{
        {"title", trim(title)},
        {"description", trim(description)},
        {"assigneeUid", assigneeUid},
        {"priority", qToUnderlying(priority)},
        {"dueAt", timeField(dueAt)},
        {"parentTaskId", parentTaskId},
        {"linkedScheduleId", linkedScheduleId},
    };
    // Tests whether a parent is set, not its value: a parent id of 0 still makes a child task.
    if (!parentTaskId) {
        form.set("audienceType", qToUnderlying(audienceType));
        // Without recipients the field is not added at all, rather than sent empty.
        if (!recipientUids.isEmpty()) {
            form.set("recipientUids", recipientUids.join(u','));
        }
    }
    return form;
}

Form ScheduleFilter::toForm() const {
    return {
        {"includePast", includePast ? 1 : 0},
        {"rangeStart", timeField(rangeStart)},
        {"rangeEnd", timeField(rangeEnd)},
    };
}

// `startAt` and `endAt` are not optional, so their text is always sent, for all-day schedules too.
Form ScheduleDraft::toForm() const {
    return {
        {"title", trim(title)},
        {"description", trim(description)},
        {"startAt", timeField(startAt)},
        {"endAt", timeField(endAt)},
        {"allDay", allDay ? 1 : 0},
        {"reminderMinutes", reminderMinutes},
        {"participantUids", joined(participantUids)},
        {"recurrenceType", qToUnderlying(recurrenceType)},
        {"recurrenceUntil", timeField(recurrenceUntil)},
        {"linkedTaskId", linkedTaskId},
    };
}

Form ApprovalFilter::toForm() const {
    return {{"listMode", qToUnderlying(listMode)}, {"keyword", trimmedUnlessBlank(keyword)}};
}

// An amount of 0 is sent as an amount; only an unset one becomes null.
Form ApprovalDraft::toForm() const {
    return {
        {"type", qToUnderlying(type)},
        {"reason", trim(reason)},
        {"startAt", timeField(startAt)},
        {"endAt", timeField(endAt)},
        {"amount", amount ? Json(collaborationAmountText(*amount)) : Json()},
        {"reviewerUids", reviewerUids.join(u',')},
        {"ccUids", joined(ccUids)},
    };
}

// `approve` is false by default, so a review left untouched rejects.
Form ApprovalReview::toForm() const {
    const ApprovalStatus status = approve ? ApprovalStatus::approved : ApprovalStatus::rejected;
    return {{"status", qToUnderlying(status)}, {"note", trim(note)}};
}

Form MeetingDraft::toForm() const {
    return {
        {"title", trim(title)},
        {"description", trim(description)},
        {"startAt", timeField(startAt)},
        {"endAt", timeField(endAt)},
        {"reminderMinutes", reminderMinutes},
        {"participantUids", joined(participantUids)},
        {"linkedTaskId", linkedTaskId},
    };
}

} // namespace quorvia
