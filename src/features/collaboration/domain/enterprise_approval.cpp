/*
 * Builds approvals and their steps from the service's rows and words their codes for display. Each
 * row field is read under its snake_case name or, where it has two words, also under its camelCase
 * one. Codes pass through collaborationCode, which keeps unknown numbers, so every label function
 * needs a default branch.
 */
#include "features/collaboration/domain/enterprise_approval.h"

#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

namespace quorvia {

QString approvalTypeLabel(ApprovalType code) {
    switch (code) {
    case ApprovalType::reimbursement:
        return u"报销"_s;
    case ApprovalType::businessTrip:
        return u"出差"_s;
    case ApprovalType::purchase:
        return u"采购"_s;
    case ApprovalType::sealUse:
        return u"用章"_s;
    // Leave lands here together with unnamed codes, including the 0 that a row without a type is
    // given.
    default:
        return u"请假"_s;
    }
}

QString approvalStatusLabel(ApprovalStatus code) {
    switch (code) {
    case ApprovalStatus::approved:
        return u"已通过"_s;
    case ApprovalStatus::rejected:
        return u"已拒绝"_s;
    default:
        return u"待审批"_s;
    }
}

QString approvalSearchStatusLabel(ApprovalStatus code) {
    // Just the rejection has its own wording; the rest, unknown codes included, follows
    // approvalStatusLabel.
    return code == ApprovalStatus::rejected ? u"已驳回"_s : approvalStatusLabel(code);
}

QString approvalStepStatusLabel(ApprovalStepStatus code) {
    switch (code) {
    case ApprovalStepStatus::approved:
        return u"已通过"_s;
    case ApprovalStepStatus::rejected:
        return u"已驳回"_s;
    case ApprovalStepStatus::skipped:
        return u"已跳过"_s;
    // Pending and unnamed codes share this wording.
    default:
        return u"待审批"_s;
    }
}

// Missing fields do not make the reading fail. An unreadable amount becomes 0.0 and an unreadable
// creation time the epoch, while the start and end stay empty so that callers can tell that there
// is no period. Both step numbers fall back to 1, which makes a row without them step 1 of 1.
EnterpriseApproval EnterpriseApproval::fromJson(const Json& row) {
    return {
        .id = collaborationInt(row["id"]),
        .approvalType = collaborationCode<ApprovalType>(row.firstOf({"approval_type", "approvalType"})),
        .applicantUid = collaborationText(row.firstOf({"applicant_uid", "applicantUid"})),
        .applicantNick = collaborationText(row.firstOf({"applicant_nick", "applicantNick"})),
        .reason = collaborationText(row["reason"]),
        .status = collaborationCode<ApprovalStatus>(row["status"]),
        .reviewNote = collaborationText(row.firstOf({"review_note", "reviewNote"})),
        .amount = parseDouble(collaborationText(row["amount"])).value_or(0.0),
        .createTime = collaborationDateOrEpoch(row.firstOf({"create_time", "createTime"})),
        .startAt = collaborationDate(row.firstOf({"start_at", "startAt"})),
        .endAt = collaborationDate(row.firstOf({"end_at", "endAt"})),
        .currentStep = collaborationInt(row.firstOf({"current_step", "currentStep"}), 1),
        .totalSteps = collaborationInt(row.firstOf({"total_steps", "totalSteps"}), 1),
    };
}

EnterpriseApprovalStep EnterpriseApprovalStep::fromJson(const Json& row) {
    return {
        .stepNo = collaborationInt(row.firstOf({"step_no", "stepNo"})),
        .reviewerUid = collaborationText(row.firstOf({"reviewer_uid", "reviewerUid"})),
        .reviewerNick = collaborationText(row.firstOf({"reviewer_nick", "reviewerNick"})),
        .status = collaborationCode<ApprovalStepStatus>(row["status"]),
        .reviewNote = collaborationText(row.firstOf({"review_note", "reviewNote"})),
    };
}

} // namespace quorvia
