#pragma once

#include "features/collaboration/domain/collaboration_models.h"
#include "features/collaboration/domain/enterprise_approval.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// What the approval screens decide without a widget.
namespace quorvia {

/// A reimbursement amount as typed: a finite number above zero in the C locale's notation that is not 0.00 when
/// written with two decimals, as it is sent. Anything else is none.
[[nodiscard]] std::optional<double> readReimbursementAmount(const QString& typed);

/// "自己" for the user, a member's display name, or "用户 " and the uid; joined by " → ", or "请选择" for none.
[[nodiscard]] QString approvalPeopleText(const QStringList& uids, const QList<CollaborationMember>& members,
                                         const QString& ownUid);

/// The chosen reviewers in the order of the member list, as the review steps go, at most ten. A uid of nobody
/// listed is dropped.
[[nodiscard]] QStringList approvalReviewersFrom(const QStringList& chosen, const QList<CollaborationMember>& members);

/// What a card of an application offers, which depends on the list it was loaded for.
struct ApprovalCardActions {
    bool withdraw = false;
    bool review = false;
    bool upload = false;
};
[[nodiscard]] ApprovalCardActions approvalCardActions(const EnterpriseApproval& approval, ApprovalListMode loadedFor,
                                                      const QString& ownUid);

} // namespace quorvia
