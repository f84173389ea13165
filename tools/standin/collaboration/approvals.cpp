/*
 * Keeps the applications and moves each through its reviewers one at a time. The whole state of a
 * review lies in `steps` and `current`: the application's status is the status of the step at
 * `current`, so there is no second field to keep in line. Handlers for a single application reach
 * it through `_named`, or through the stricter `_ownPending`, while lists, counts and search all
 * go through `_rows`. An application must have at least one step before it is stored, because
 * reading its status indexes `steps`.
 */
#include "standin/collaboration/approvals.h"

#include "standin/collaboration/wire.h"

#include <QRegularExpression>

#include <algorithm>

namespace standin::collaboration {
namespace {

// The values are those of `listMode`, and `_list` uses the first and last as its bounds, so a new
// mode belongs between them or needs new bounds.
enum ListMode { Mine, AwaitingMyReview, Finished };

// An empty amount is accepted as none. Otherwise 12.50 passes, while 12, 12.5 and -1.00 are
// refused. The pattern ends in \z because $ would also let a trailing line break through.
QString amountOf(const Call& call) {
    static const QRegularExpression kAmount(R"(\A[0-9]+\.[0-9]{2}\z)");
    const QString amount = call.textOr("amount");
    require(amount.isEmpty() || kAmount.match(amount).hasMatch(), "参数格式不正确：amount");
    return amount;
}

} // namespace

// Looks at every step and not just the current one, so reviewers see the application before their
// turn comes and after it has passed.
bool ApprovalRecord::involves(Id uid) const {
    return applicant == uid || copiedTo.contains(uid) || std::ranges::count(steps, uid, &Step::reviewer) > 0;
}

Approvals::Approvals(const Router::Scope& api, Office& office) : _office(office) {
    api.get("/collaboration/approvalList.tio_x", this, &Approvals::_list);
    api.post("/collaboration/approvalCreate.tio_x", this, &Approvals::_create);
    api.post("/collaboration/approvalReview.tio_x", this, &Approvals::_review);
    api.post("/collaboration/approvalDelete.tio_x", this, &Approvals::_delete);
    api.get("/collaboration/approvalSteps.tio_x", this, &Approvals::_steps);
    // Anyone involved may list the attachments, but adding one takes the applicant, and only until
    // the review ends.
    api.get("/collaboration/approvalAttachments.tio_x",
            [this](const Call& call) { return _office.attachmentList(_named(call).id); });
    api.post("/collaboration/approvalAttachmentUpload.tio_x",
             [this](const Call& call) { return _office.attach(_ownPending(call).id, call); });
}

qsizetype Approvals::pendingCount(Id applicant) const {
    const auto pending = [&](const ApprovalRecord& approval) {
        return approval.applicant == applicant && approval.status() == ApprovalRecord::Pending;
    };
    return _rows(applicant, pending).size();
}

// Reviewers of later steps are not counted until `current` reaches them.
qsizetype Approvals::reviewCount(Id reviewer) const {
    return _rows(reviewer, [&](const ApprovalRecord& approval) { return approval.awaits(reviewer); }).size();
}

QJsonArray Approvals::search(Id uid, const QString& keyword) const {
    return _rows(uid, [&](const ApprovalRecord& approval) { return _matches(approval, keyword); });
}

// Someone who is only copied in finds the application under `Finished` alone, since the other two
// modes ask for the applicant or the reviewer whose turn it is. Search has no such limit.
Reply Approvals::_list(const Call& call) const {
    const int mode = numberWithin(call, "listMode", Mine, Finished);
    const Id uid = call.userId();
    const auto wanted = [&](const ApprovalRecord& approval) {
        const bool listed = (mode == Mine && approval.applicant == uid) ||
                            (mode == AwaitingMyReview && approval.awaits(uid)) ||
                            (mode == Finished && approval.status() != ApprovalRecord::Pending);
        return listed && _matches(approval, call.textOr("keyword"));
    };
    return pageOf(call, _rows(uid, wanted));
}

Reply Approvals::_create(const Call& call) {
    const QList<Id> colleagues = _office.colleaguesOf(call.user());
    ApprovalRecord approval{
        .id = _office.nextId(),
        .applicant = call.userId(),
        .type = numberWithin(call, "type", 1, 5),
        .reason = call.text("reason"),
        .amount = amountOf(call),
        .startAt = optionalTimeOf(call, "startAt"),
        .endAt = optionalTimeOf(call, "endAt"),
        .createdAt = _office.now(),
        .copiedTo = Office::chosen(call, "ccUids", colleagues),
    };
    // `chosen` keeps the order of the request and drops repeats, so the reviewers decide in the
    // order they were picked, each once.
    for (const Id reviewer : Office::chosen(call, "reviewerUids", colleagues)) {
        approval.steps.append({.reviewer = reviewer});
    }
    // Must come before `steps.first()` below and before the record is stored, as both that call
    // and `status()` need a step to exist.
    require(!approval.steps.isEmpty(), "请至少选择一位审批人");
    const QString deed = "提交了申请「" + approval.reason + "」";
    // Only the first reviewer is told now. The others hear of it from `_review` when their turn
    // comes.
    _office.notify(call.user(), {approval.steps.first().reviewer}, "待审批", deed);
    _office.notify(call.user(), approval.copiedTo, "审批抄送", deed);
    records[approval.id] = approval;
    return Reply::ok(QJsonObject{{"id", approval.id}});
}

Reply Approvals::_review(const Call& call) {
    ApprovalRecord& approval = _named(call);
    // Also refuses once the review has ended, because the step at `current` is then no longer
    // pending.
    require(approval.awaits(call.userId()), "当前步骤不由你审批");
    // The bounds admit just 1 and 2, so a caller can neither put a step back to pending nor mark
    // it skipped.
    const int verdict = numberWithin(call, "status", ApprovalRecord::Approved, ApprovalRecord::Rejected);
    const bool approved = verdict == ApprovalRecord::Approved;
    require(approved || call.has("note"), "请填写拒绝原因");
    approval.steps[approval.current] = {.reviewer = call.userId(), .status = verdict, .note = call.textOr("note")};

    const QString deed = (approved ? "通过了申请「" : "拒绝了申请「") + approval.reason + "」";
    // With three steps, approval at index 0 moves `current` to 1 and tells that reviewer, and the
    // application is pending again. At index 2 the test is 3 < 3, so `current` stays on the last
    // step and its approval becomes the status of the whole application.
    if (approved && approval.current + 1 < approval.steps.size()) {
        _office.notify(call.user(), {approval.steps[++approval.current].reviewer}, "待审批", deed);
        return Reply::ok();
    }
    // Reached after a rejection or the last approval. A rejection at index 0 of three marks steps
    // 1 and 2 as skipped, while after the last approval there is nothing left to mark. `current`
    // must not move here, or the application would report the status of a skipped step.
    for (qsizetype index = approval.current + 1; index < approval.steps.size(); ++index) {
        approval.steps[index].status = ApprovalRecord::Skipped;
    }
    _office.notify(call.user(), {approval.applicant}, "审批结果", deed);
    return Reply::ok();
}

Reply Approvals::_delete(const Call& call) {
    // The id is copied out, since the record it comes from is gone after `erase`. The attachments
    // are kept in `Office` under that id and would outlive the record if they were not removed as
    // well.
    const Id id = _ownPending(call).id;
    _office.removeAttachments(id);
    records.erase(id);
    return Reply::ok();
}

Reply Approvals::_steps(const Call& call) {
    QJsonArray rows;
    for (const ApprovalRecord::Step& step : std::as_const(_named(call).steps)) {
        // The number is taken before the row is appended, so steps count from 1.
        rows.append(QJsonObject{
            {"step_no", rows.size() + 1},
            {"reviewer_uid", step.reviewer},
            {"reviewer_nick", _office.nick(step.reviewer)},
            {"status", step.status},
            {"review_note", step.note},
        });
    }
    return Reply::ok(rows);
}

// An unknown id and an application the caller has no part in give the same answer, so the reply
// does not reveal which ids exist. The reference points into `records`, so changes made through it
// are kept.
ApprovalRecord& Approvals::_named(const Call& call) {
    const auto found = records.find(call.number("id"));
    require(found != records.end() && found->second.involves(call.userId()), "申请不存在或无权查看");
    return found->second;
}

ApprovalRecord& Approvals::_ownPending(const Call& call) {
    ApprovalRecord& approval = _named(call);
    require(approval.applicant == call.userId(), "只有申请人可以执行此操作");
    // Pending covers a review that is partly done: after the first of three approvals the
    // applicant can still delete the application.
    require(approval.status() == ApprovalRecord::Pending, "申请已办结");
    return approval;
}

bool Approvals::_matches(const ApprovalRecord& approval, const QString& keyword) const {
    return mentions({approval.reason, _office.nick(approval.applicant)}, keyword);
}

// The map runs by rising id, so prepending puts the highest id first. Involvement is tested here
// for every caller, which is why the predicates need not repeat it.
QJsonArray Approvals::_rows(Id uid, const std::function<bool(const ApprovalRecord&)>& wanted) const {
    QJsonArray rows;
    for (const auto& [id, approval] : records) {
        if (approval.involves(uid) && wanted(approval)) {
            rows.prepend(_row(approval));
        }
    }
    return rows;
}

QJsonObject Approvals::_row(const ApprovalRecord& approval) const {
    return {
        {"id", approval.id},
        {"approval_type", approval.type},
        {"applicant_uid", approval.applicant},
        {"applicant_nick", _office.nick(approval.applicant)},
        {"reason", approval.reason},
        {"status", approval.status()},
        {"review_note", approval.steps[approval.current].note},
        {"amount", approval.amount},
        {"create_time", timeJson(approval.createdAt)},
        {"start_at", timeJson(approval.startAt)},
        {"end_at", timeJson(approval.endAt)},
        {"current_step", approval.current + 1},
        {"total_steps", approval.steps.size()},
    };
}

} // namespace standin::collaboration
