/*
 * Checks the form fields that filters and drafts turn into, as one line of text per case, so that
 * names, values, order and omissions are compared together.
 */
#include "features/collaboration/data/collaboration_requests.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

// Joins the fields in the form's own order and without escaping, which keeps the expected lines
// readable.
QString textOf(const Form& form) {
    QStringList fields;
    for (const auto& [name, value] : form.fields()) {
        fields.append(name + '=' + value);
    }
    return fields.join('&');
}

TEST(CollaborationRequests, SendTheirFieldsInOrderAndLeaveOutWhatIsNotGiven) {
    const QDateTime time({2024, 3, 5}, {7, 8, 9});
    // Filters leave out blank values, while drafts send empty texts such as title= and omit an
    // unset date, link or amount. Texts are trimmed, amounts get two decimals (1120.5 becomes
    // 1120.50), and an unknown repeat of 7 passes through unchanged. The recipient list of a task
    // draft does not appear in its form. A review with approve = false is sent as status=2.
    const std::pair<Form, QString> cases[]{
        {TaskFilter{.keyword = "  "}.toForm(), ""},
        {TaskFilter{.status = TaskStatus::notStarted, .keyword = " a ", .assigneeUid = " 7", .overdue = true}.toForm(),
         "status=0&keyword=a&assigneeUid=7&overdue=1"},
        {TaskDraft{.title = " a ", .audienceType = TaskAudience::everyone}.toForm(),
         "title=a&description=&assigneeUid=&priority=1&audienceType=1"},
        {TaskDraft{.dueAt = time, .parentTaskId = 4, .linkedScheduleId = 5, .recipientUids = {"7"}}.toForm(),
         "title=&description=&assigneeUid=&priority=1&dueAt=2024-03-05 07:08:09&parentTaskId=4&linkedScheduleId=5"},
        {ScheduleFilter{}.toForm(), "includePast=0"},
        {ScheduleDraft{
             .startAt = time, .endAt = time, .participantUids = {"9", "2"}, .recurrenceType = ScheduleRepeat{7}}
             .toForm(),
         "title=&description=&startAt=2024-03-05 07:08:09&endAt=2024-03-05 07:08:09&allDay=0&reminderMinutes=0"
         "&participantUids=9,2&recurrenceType=7"},
        {ApprovalDraft{}.toForm(), "type=1&reason=&reviewerUids=&ccUids="},
        {ApprovalDraft{.type = ApprovalType::reimbursement, .amount = 1120.5, .reviewerUids = {"9", "2"}}.toForm(),
         "type=2&reason=&amount=1120.50&reviewerUids=9,2&ccUids="},
        {ApprovalReview{.approve = false, .note = " "}.toForm(), "status=2&note="},
    };
    for (const auto& [form, expected] : cases) {
        EXPECT_EQ(textOf(form), expected);
    }
}

} // namespace
} // namespace quorvia::testing
