#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvia {

enum class ApprovalType : qint64 { leave = 1, reimbursement = 2, businessTrip = 3, purchase = 4, sealUse = 5 };
enum class ApprovalStatus : qint64 { pending = 0, approved = 1, rejected = 2 };
enum class ApprovalStepStatus : qint64 { pending = 0, approved = 1, rejected = 2, skipped = 3 };
enum class ApprovalListMode : qint64 { mine = 0, awaitingMyReview = 1, finished = 2 };

[[nodiscard]] QString approvalTypeLabel(ApprovalType code);
/// As the approval centre words it.
[[nodiscard]] QString approvalStatusLabel(ApprovalStatus code);
/// As the search words it, which differs for a rejection.
[[nodiscard]] QString approvalSearchStatusLabel(ApprovalStatus code);
[[nodiscard]] QString approvalStepStatusLabel(ApprovalStepStatus code);

/// An application, which its reviewers decide one after the other.
struct EnterpriseApproval {
    qint64 id = 0;
    ApprovalType approvalType{};
    QString applicantUid;
    QString applicantNick;
    QString reason;
    ApprovalStatus status = ApprovalStatus::pending;
    QString reviewNote;
    double amount = 0.0;
    QDateTime createTime;
    std::optional<QDateTime> startAt;
    std::optional<QDateTime> endAt;
    qint64 currentStep = 1; ///< The step now due, counted from 1.
    qint64 totalSteps = 1;

    [[nodiscard]] static EnterpriseApproval fromJson(const Json& row);

    friend bool operator==(const EnterpriseApproval&, const EnterpriseApproval&) = default;
};

struct EnterpriseApprovalStep {
    qint64 stepNo = 0; ///< Counted from 1.
    QString reviewerUid;
    QString reviewerNick;
    ApprovalStepStatus status = ApprovalStepStatus::pending;
    QString reviewNote;

    [[nodiscard]] static EnterpriseApprovalStep fromJson(const Json& row);
};

} // namespace quorvia
