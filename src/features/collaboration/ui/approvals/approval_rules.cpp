/*
 * Holds the decisions of the approval screens as functions of their arguments alone, with no state
 * and no order of calls between them.
 */
#include "features/collaboration/ui/approvals/approval_rules.h"

#include "base/text.h"
#include "features/collaboration/domain/collaboration_values.h"

#include <QLocale>

#include <cmath>

namespace quorvia {
namespace {

constexpr qsizetype kMaxReviewers = 10;

} // namespace

// The finite check is needed because Qt also reads "inf" and "nan" as numbers, and NaN would slip
// past the comparison with zero. "12.5" gives 12.5; "abc", "-3" and an empty text give none.
std::optional<double> readReimbursementAmount(const QString& typed) {
    bool read = false;
    const double amount = QLocale::c().toDouble(trim(typed), &read);
    // 0.004 is above zero, but would be sent, and paid, as 0.00.
    if (!read || !std::isfinite(amount) || amount <= 0 || collaborationAmountText(amount) == u"0.00") {
        return std::nullopt;
    }
    return amount;
}

QString approvalPeopleText(const QStringList& uids, const QList<CollaborationMember>& members, const QString& ownUid) {
    if (uids.isEmpty()) {
        return u"请选择"_s;
    }
    QStringList names;
    for (const QString& uid : uids) {
        // Checked before the lookup, so the user is named even if the member list lacks them or
        // has not arrived yet.
        if (uid == ownUid) {
            names.append(u"自己"_s);
            continue;
        }
        const auto member = std::ranges::find(members, uid, &CollaborationMember::uid);
        const QString name = member != members.end() ? member->displayName() : QString();
        names.append(name.isEmpty() ? u"用户 "_s + uid : name);
    }
    return names.join(u" → "_s);
}

QStringList approvalReviewersFrom(const QStringList& chosen, const QList<CollaborationMember>& members) {
    QStringList reviewers;
    // Walking the members instead of the choice sets the order: with members A, B, C and the
    // choice C, A the result is A, C. Of twelve chosen, the last two in member order are dropped.
    for (const CollaborationMember& member : members) {
        if (chosen.contains(member.uid) && !reviewers.contains(member.uid) && reviewers.size() < kMaxReviewers) {
            reviewers.append(member.uid);
        }
    }
    return reviewers;
}

ApprovalCardActions approvalCardActions(const EnterpriseApproval& approval, ApprovalListMode loadedFor,
                                        const QString& ownUid) {
    // A finished application offers nothing. Upload depends on the applicant and not on the list;
    // the check for an empty own uid keeps it from matching an application whose applicant is
    // empty too.
    const bool pending = approval.status == ApprovalStatus::pending;
    return {.withdraw = pending && loadedFor == ApprovalListMode::mine,
            .review = pending && loadedFor == ApprovalListMode::awaitingMyReview,
            .upload = pending && !ownUid.isEmpty() && approval.applicantUid == ownUid};
}

} // namespace quorvia
