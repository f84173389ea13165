#pragma once

#include "standin/collaboration/office.h"
#include "standin/router.h"

#include <QJsonArray>

#include <map>

namespace standin::collaboration {

struct ApprovalRecord {
    /// Only a step is ever skipped.
    enum Status { Pending, Approved, Rejected, Skipped };

    struct Step {
        Id reviewer = 0;
        int status = Pending;
        QString note;
    };

    Id id = 0;
    Id applicant = 0;
    int type = 1;
    QString reason;
    /// With two decimals, or empty.
    QString amount;
    QDateTime startAt;
    QDateTime endAt;
    QDateTime createdAt;
    QList<Id> copiedTo;
    QList<Step> steps;
    /// The index of the step that is due, or that ended the review.
    qsizetype current = 0;

    [[nodiscard]] int status() const { return steps[current].status; }
    [[nodiscard]] bool awaits(Id uid) const { return status() == Pending && steps[current].reviewer == uid; }
    [[nodiscard]] bool involves(Id uid) const;
};

/// An application is seen by its applicant, its reviewers and those it is copied to. The reviewers decide in
/// turn, and the first rejection ends the review.
class Approvals {
public:
    Approvals(const Router::Scope& api, Office& office);

    std::map<Id, ApprovalRecord> records;

    [[nodiscard]] qsizetype pendingCount(Id applicant) const;
    [[nodiscard]] qsizetype reviewCount(Id reviewer) const;
    [[nodiscard]] QJsonArray search(Id uid, const QString& keyword) const;

private:
    [[nodiscard]] Reply _list(const Call& call) const;
    Reply _create(const Call& call);
    Reply _review(const Call& call);
    Reply _delete(const Call& call);
    Reply _steps(const Call& call);

    ApprovalRecord& _named(const Call& call);
    ApprovalRecord& _ownPending(const Call& call);
    [[nodiscard]] bool _matches(const ApprovalRecord& approval, const QString& keyword) const;
    /// The newest first.
    [[nodiscard]] QJsonArray _rows(Id uid, const std::function<bool(const ApprovalRecord&)>& wanted) const;
    [[nodiscard]] QJsonObject _row(const ApprovalRecord& approval) const;

    Office& _office;
};

} // namespace standin::collaboration
