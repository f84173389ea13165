/*
 * Builds the form for one application, with an amount or a period only where the type calls for
 * it, and sends it. The constructor lays out the fields and then starts _loadMembers, which fills
 * the list that the people tiles and both pickers read. The pickers keep reviewers and copy
 * recipients apart. _save checks the input, builds the draft and closes the page with true once
 * createApproval has returned without an exception.
 */
#include "features/collaboration/ui/approvals/approval_form_page.h"

#include "base/date_time.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/approvals/approval_rules.h"
#include "features/collaboration/ui/common/date_time_flow.h"
#include "features/collaboration/ui/common/people_picker.h"

namespace quorvia {
namespace {

constexpr qint64 kHour = 60 * 60;
// Length of the proposed period, used when the form opens and again when a newly picked start
// reaches or passes the end.
constexpr qint64 kPeriodHours = 8;

QString formTitle(ApprovalType type) {
    switch (type) {
    case ApprovalType::reimbursement:
        return u"报销申请"_s;
    case ApprovalType::businessTrip:
        return u"出差申请"_s;
    case ApprovalType::purchase:
        return u"采购申请"_s;
    case ApprovalType::sealUse:
        return u"用章申请"_s;
    default:
        return u"请假申请"_s;
    }
}

QDateTime now() {
    return toLocalDateTime(Clock::current().now());
}

} // namespace

// _endAt is computed from _startAt, so the header must go on declaring _startAt first: members are
// initialized in the order of declaration, not in the order written here. Opened at 09:10, the
// form proposes 10:10 to 18:10.
ApprovalFormPage::ApprovalFormPage(CollaborationRepository repository, ChatController& controller, ApprovalType type)
    : _repository(std::move(repository)),
      _controller(controller),
      _type(type),
      _reason(ui::textField({.label = formTitle(type) + u"说明"_s, .minLines = 4, .maxLines = 8, .maxLength = 2000})),
      _startAt(this, now().addSecs(kHour)),
      _endAt(this, _startAt().addSecs(kPeriodHours * kHour)) {
    // The applicant starts out as a copy recipient. While there is no own uid, the list stays
    // empty rather than holding an empty entry.
    if (!_ownUid().isEmpty()) {
        _copies = QStringList{_ownUid()};
    }
    setBackground(ui::color::kCanvas);
    setTitle(formTitle(type));
    setActions({ui::textButton(u"提交"_s, [this] { _save(); }, {.busy = _saving})});

    ui::Items fields;
    // _amount is created only here and stays null for the other types, so each use of it needs the
    // _hasAmount() check, as in _save.
    if (_hasAmount()) {
        _amount = ui::textField({.label = u"报销金额"_s, .hint = u"0.00"_s, .prefix = u"¥ "_s});
        fields.push_back(_amount);
    }
    if (_hasPeriod()) {
        fields.push_back(
            ui::section({_timeTile(u"开始时间"_s, _startAt, true), _timeTile(u"结束时间"_s, _endAt, false)}));
    }
    fields.push_back(_reason);
    fields.push_back(ui::section({
        ui::tile({.icon = "diagram-3"_icon,
                  .title = u"审批人（按顺序）"_s,
                  .subtitle = [this] { return approvalPeopleText(_reviewers(), _members(), _ownUid()); },
                  .onTap = [this] { _pickReviewers(); }}),
        ui::tile({.icon = "people"_icon,
                  .title = u"抄送人员（可选）"_s,
                  .subtitle = [this] { return approvalPeopleText(_copies(), _members(), _ownUid()); },
                  .onTap = [this] { _pickCopies(); }}),
    }));
    setBody(ui::form(fields));
    _loadMembers();
}

bool ApprovalFormPage::_hasPeriod() const {
    return _type == ApprovalType::leave || _type == ApprovalType::businessTrip;
}

QString ApprovalFormPage::_ownUid() const {
    return _controller.currentUserId();
}

// The tile keeps a reference to `value` and reads it again later, so the state passed in must be a
// member that lives as long as the page.
QWidget* ApprovalFormPage::_timeTile(const QString& label, const ui::State<QDateTime>& value, bool start) {
    return ui::tile({.icon = "clock"_icon,
                     .title = label,
                     .value = [&value] { return collaborationDisplayTime(value()); },
                     .onTap = [this, start] { _pickTime(start); }});
}

Task<> ApprovalFormPage::_loadMembers() {
    try {
        _members = co_await _repository.collaborationMembers();
    } catch (const std::exception& failure) {
        // Without the member list approvalReviewersFrom accepts nobody, so _save stops at its
        // reviewer check.
        ui::showMessage(this, u"可选协作成员加载失败："_s + errorText(failure));
    }
}

Task<> ApprovalFormPage::_pickTime(bool start) {
    const DayRange days = daysAroundNow(30, 3650);
    const std::optional<QDateTime> picked =
        co_await pickDateTime(this, {.initial = start ? _startAt() : _endAt(), .first = days.first, .last = days.last});
    if (!picked) {
        co_return;
    }
    if (!start) {
        _endAt = *picked;
        co_return;
    }
    _startAt = *picked;
    // With a period of 10:00 to 18:00, a start moved to 12:00 leaves the end alone, while a start
    // moved to 19:00 sets the end to 03:00 of the next day. A picked end is not adjusted; _save
    // refuses one that is not after the start.
    if (_endAt() <= *picked) {
        _endAt = picked->addSecs(kPeriodHours * kHour);
    }
}

Task<> ApprovalFormPage::_pickReviewers() {
    const std::optional<QStringList> chosen = co_await pickPeople(
        this, {.title = u"选择审批人"_s, .people = personChoicesOf(_members()), .chosen = _reviewers()});
    if (!chosen) {
        co_return;
    }
    _reviewers = approvalReviewersFrom(*chosen, _members());
    // Nobody is both reviewer and copy recipient: whoever has just become a reviewer leaves the
    // copies. _pickCopies keeps the same rule from its side by skipping reviewers.
    QStringList copies = _copies();
    copies.removeIf([this](const QString& uid) { return _reviewers->contains(uid); });
    _copies = copies;
}

Task<> ApprovalFormPage::_pickCopies() {
    QList<PersonChoice> people;
    if (!_ownUid().isEmpty()) {
        people.append({.uid = _ownUid(), .title = u"自己"_s, .subtitle = u"默认抄送申请人本人"_s});
    }
    people.append(personChoicesOf(_members()));
    const std::optional<QStringList> chosen =
        co_await pickPeople(this, {.title = u"选择抄送人员"_s, .people = people, .chosen = _copies()});
    if (!chosen) {
        co_return;
    }
    // The list is rebuilt in the order of the choice, and a uid that occurs twice is kept once.
    QStringList copies;
    for (const QString& uid : *chosen) {
        if (!_reviewers->contains(uid) && !copies.contains(uid)) {
            copies.append(uid);
        }
    }
    _copies = copies;
}

Task<> ApprovalFormPage::_save() {
    const QString reason = trim(_reason->text());
    std::optional<double> amount;
    if (reason.isEmpty()) {
        ui::showMessage(this, u"请输入申请说明"_s);
        co_return;
    }
    if (_hasAmount()) {
        amount = readReimbursementAmount(_amount->text());
        if (!amount) {
            ui::showMessage(this, u"请输入正确的报销金额"_s);
            co_return;
        }
    }
    if (_hasPeriod() && _endAt() <= _startAt()) {
        ui::showMessage(this, u"结束时间必须晚于开始时间"_s);
        co_return;
    }
    if (_reviewers->isEmpty()) {
        ui::showMessage(this, u"请至少选择一名审批人"_s);
        co_return;
    }
    ApprovalDraft draft{.type = _type, .reason = _reason->text(), .amount = amount, .reviewerUids = _reviewers()};
    if (_hasPeriod()) {
        draft.startAt = _startAt();
        draft.endAt = _endAt();
    }
    draft.ccUids.insertAll(_copies());
    // Raised only after the checks, so refused input does not turn the button busy. If the request
    // fails, the page stays open with what was entered.
    const auto saving = _saving.raise();
    try {
        co_await _repository.createApproval(draft);
        pop(true);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
