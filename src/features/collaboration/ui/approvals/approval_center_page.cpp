/*
 * Shows the approval applications of one list at a time and lets the user search, apply, review,
 * withdraw, and look at steps and attachments. The chosen mode and keyword feed _load, whose
 * result carries the mode it was fetched for; the widgets read that state through closures, so the
 * body is built just once. Reviewing, withdrawing and a completed application form end in
 * _changed, which tells the owner and reloads. Reviews and withdrawals share the _changing flag,
 * so that one of them runs at a time.
 */
#include "features/collaboration/ui/approvals/approval_center_page.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/approvals/approval_form_page.h"
#include "features/collaboration/ui/approvals/approval_rules.h"
#include "features/collaboration/ui/common/attachments.h"
#include "features/collaboration/ui/common/module_guide.h"

namespace quorvia {
namespace {

// Shared by the mode selector and the card list, so that their edges line up on a wide window.
constexpr int kListWidth = 760;

struct EmptyWording {
    QString title;
    QString text;
};

// The wording for awaitingMyReview does not point to the button at the bottom right, because the
// page hides that button in this mode. A change to either has to follow the other.
EmptyWording emptyWording(ApprovalListMode mode) {
    switch (mode) {
    case ApprovalListMode::awaitingMyReview:
        return {u"暂无待审批申请"_s, u"分配到你的审批步骤会显示在这里"_s};
    case ApprovalListMode::finished:
        return {u"暂无已办结审批"_s, u"点击右下角发起申请"_s};
    default:
        return {u"暂无审批申请"_s, u"点击右下角发起申请"_s};
    }
}

// A status that the enumeration does not name gets the tone of a pending one, in step with
// approvalStatusLabel, which words it as pending too.
ui::Tone statusTone(ApprovalStatus status) {
    switch (status) {
    case ApprovalStatus::approved:
        return ui::Tone::Accent;
    case ApprovalStatus::rejected:
        return ui::Tone::Danger;
    default:
        return ui::Tone::Warning;
    }
}

ui::Tone stepTone(ApprovalStepStatus status) {
    switch (status) {
    case ApprovalStepStatus::approved:
        return ui::Tone::Accent;
    case ApprovalStepStatus::rejected:
        return ui::Tone::Danger;
    // A skipped step was neither approved nor rejected, and nobody is waited for, hence the
    // neutral tone.
    case ApprovalStepStatus::skipped:
        return ui::Tone::Neutral;
    default:
        return ui::Tone::Warning;
    }
}

// One entry of the menu from which a new application is started; type decides which form opens.
struct ApplicationKind {
    ApprovalType type;
    QString title;
    QString subtitle;
    ui::Icon icon;
};

// The list is built on the first call and then stays the same. _create relies on that: it offers
// the entries in this order and uses the index of the answer to look up the type.
const std::vector<ApplicationKind>& applicationKinds() {
    static const std::vector<ApplicationKind> kinds{
        {ApprovalType::leave, u"请假申请"_s, u"填写请假时间和原因"_s, "calendar-event"_icon},
        {ApprovalType::reimbursement, u"报销申请"_s, u"填写报销金额和用途"_s, "receipt"_icon},
        {ApprovalType::businessTrip, u"出差申请"_s, u"填写出差时间和申请原因"_s, "airplane"_icon},
        {ApprovalType::purchase, u"采购申请"_s, u"填写采购事项和申请原因"_s, "cart"_icon},
        {ApprovalType::sealUse, u"用章申请"_s, u"填写用章事项和申请原因"_s, "file-earmark-check"_icon},
    };
    return kinds;
}

/// The search dialog: "清空" answers the empty text, "搜索" the trimmed field, and dismissing it nothing.
class ApprovalSearchDialog final : public ui::Dialog {
public:
    explicit ApprovalSearchDialog(const QString& keyword) : ui::Dialog(u"搜索审批"_s) {
        // The handlers run later and read _field then, so it is enough that the member is set
        // below, before the dialog can be used.
        auto* field = ui::textField({.label = u"申请人或申请说明"_s,
                                     .icon = "search"_icon,
                                     .text = keyword,
                                     .autofocus = true,
                                     .onSubmit = [this] { _search(); }});
        _field = field;
        setBody(field);
        setActions({ui::textButton(u"清空"_s, [this] { pop(QString()); }),
                    ui::filledButton(u"搜索"_s, [this] { _search(); })});
    }

private:
    // A blank field is answered as empty text, just like "清空", and so lifts the filter.
    void _search() { pop(trim(_field->text())); }

    ui::TextField* _field;
};

} // namespace

ApprovalCenterPage::ApprovalCenterPage(CollaborationRepository repository, ChatController& controller,
                                       std::function<void()> onChanged)
    : _repository(std::move(repository)), _controller(controller), _onChanged(std::move(onChanged)) {
    setBackground(ui::color::kCanvas);
    setTitle(u"审批中心"_s);
    setActions({collaborationGuideButton(this, CollaborationModule::approval),
                ui::iconButton("search"_icon, u"搜索审批"_s, [this] { _search(); })});
    setBody(_body());
    // The condition is a closure, so the button comes and goes as _mode changes, without the page
    // being rebuilt.
    setFloatingButton(
        ui::shownWhile([this] { return _mode() != ApprovalListMode::awaitingMyReview; },
                       ui::floatingButton(u"发起申请"_s, [this] { _create(); }, {.icon = "plus-lg"_icon})));
    // Comes last, when the widgets that show the loading state and the result are in place.
    // Nothing waits for it here.
    _load();
}

void ApprovalCenterPage::opened() {
    showCollaborationGuideOnFirstVisit(this, CollaborationModule::approval);
}

QString ApprovalCenterPage::_ownUid() const {
    return _controller.currentUserId();
}

QWidget* ApprovalCenterPage::_body() {
    QWidget* selector = ui::widthCap(
        ui::padded({16, 12, 16, 0},
                   ui::segmented<ApprovalListMode>({.options =
                                                        ui::Options<ApprovalListMode>{
                                                            {ApprovalListMode::mine, u"我发起的"_s},
                                                            {ApprovalListMode::awaitingMyReview, u"待我审批"_s},
                                                            {ApprovalListMode::finished, u"已办结"_s},
                                                        },
                                                    .value = _mode,
                                                    .onChanged = [this](ApprovalListMode mode) { _setMode(mode); },
                                                    .wide = true})),
        kListWidth);
    // Asks the list last loaded, not the selected mode, each time it is called.
    const auto empty = [this] { return _list.items().approvals.isEmpty(); };
    // A card is kept while its application and list stay the same, so that a reload does not close its menu.
    const auto cards = [this] {
        std::vector<ApprovalCard> cards;
        for (const EnterpriseApproval& approval : _list.items().approvals) {
            // The mode comes from the loaded list, not from _mode. After a switch _mode is already
            // the new one while the old applications may still be shown, and their buttons must
            // keep to the list they came from.
            cards.push_back({_list.items().mode, approval});
        }
        return cards;
    };
    QWidget* cardList = ui::each(
        cards, [this](const ApprovalCard& card) { return _card(card.approval, card.loadedFor); },
        ui::column({}, {.gap = 10}));
    const auto refresh = [this] { return _load(); };
    // The order of the cases matters. Loading and failure take the whole view just while there is
    // nothing to show, so a reload keeps the old cards on screen even if it fails. The plain empty
    // case must follow those two, or it would hide them, and the last case takes what remains.
    QWidget* content = ui::firstOf({
        {[this, empty] { return _list.loading() && empty(); }, ui::loadingView()},
        {[this, empty] { return _list.error() && empty(); },
         ui::scroll(ui::stateView({.icon = "cloud-slash"_icon,
                                   .title = u"审批加载失败"_s,
                                   .subtitle = [this] { return _list.error().value_or(QString()); },
                                   .actionLabel = u"重新加载"_s,
                                   .onAction = [this] { _load(); }}),
                    {.onRefresh = refresh})},
        {empty, ui::scroll(_emptyView(), {.onRefresh = refresh})},
        {true, ui::scroll(ui::widthCap(ui::padded({16, 12, 16, 88}, cardList), kListWidth), {.onRefresh = refresh})},
    });
    return ui::column({selector, ui::expanded(content)}, {.gap = 0});
}

QWidget* ApprovalCenterPage::_emptyView() {
    // Title and subtitle are closures because this one view serves all three modes.
    return ui::stateView({.icon = collaborationModuleLook(CollaborationModule::approval).icon,
                          .title = [this] { return emptyWording(_mode()).title; },
                          .subtitle = [this] { return emptyWording(_mode()).text; }});
}

// What the user may do is decided by approvalCardActions from the application, the list it was
// loaded for and the user's own uid. The handlers capture the application by value, so they do not
// depend on the list entry, which a reload replaces.
QWidget* ApprovalCenterPage::_card(const EnterpriseApproval& approval, ApprovalListMode loadedFor) {
    const ApprovalCardActions actions = approvalCardActions(approval, loadedFor, _ownUid());
    const bool reimbursement = approval.approvalType == ApprovalType::reimbursement;
    // Without a nick the bare uid stands in for the name.
    const QString applicant = approval.applicantNick.isEmpty() ? approval.applicantUid : approval.applicantNick;

    // The menu holds nothing but the withdrawal, so it is not built when that is not allowed.
    QWidget* menu =
        !actions.withdraw
            ? nullptr
            : ui::menuButton("three-dots-vertical"_icon, u"更多"_s,
                             [this, approval] {
                                 return ui::MenuItems{{.text = u"撤销申请"_s,
                                                       .icon = "arrow-counterclockwise"_icon,
                                                       .onChosen = [this, approval] { _withdraw(approval); },
                                                       .danger = true}};
                             },
                             {.enabled = [this] { return !_changing(); }});
    ui::Items lines{
        ui::row({ui::iconPlate(reimbursement ? "receipt"_icon : "calendar-event"_icon,
                               reimbursement ? ui::Tone::Warning : ui::Tone::Accent),
                 ui::expanded(
                     ui::column({ui::label(applicant + u"的"_s + approvalTypeLabel(approval.approvalType) + u"申请"_s,
                                           ui::type::kHeading, {.lines = 1}),
                                 ui::caption(collaborationDisplayTime(approval.createTime))},
                                {.gap = 2})),
                 ui::tag(approvalStatusLabel(approval.status), statusTone(approval.status)), menu},
                {.gap = 12}),
        ui::label(approval.reason),
    };
    // With a single step the progress would say nothing. Step 2 of 3 reads "审批进度：第 2 / 3 级".
    if (approval.totalSteps > 1) {
        lines.push_back(ui::label(u"审批进度：第 "_s + QString::number(approval.currentStep) + u" / "_s +
                                      QString::number(approval.totalSteps) + u" 级"_s,
                                  ui::type::kSecondary));
    }
    const bool hasPeriod =
        approval.approvalType == ApprovalType::leave || approval.approvalType == ApprovalType::businessTrip;
    // Both ends are needed, since each is dereferenced below. Other types show no period even if
    // the row carries dates.
    if (hasPeriod && approval.startAt && approval.endAt) {
        lines.push_back(ui::label(collaborationDisplayTime(*approval.startAt) + u" 至 "_s +
                                      collaborationDisplayTime(*approval.endAt),
                                  ui::type::kSecondary));
    }
    // The amount is shown for this type alone, because other applications hold 0.0 when the row
    // has none. 120.5 reads "报销金额 ¥120.50".
    if (reimbursement) {
        lines.push_back(ui::label(u"报销金额 ¥"_s + collaborationAmountText(approval.amount), ui::type::kBody.bold()));
    }
    if (!approval.reviewNote.isEmpty()) {
        lines.push_back(ui::divider());
        lines.push_back(ui::label(u"审批意见："_s + approval.reviewNote, ui::type::kSecondary));
    }
    ui::Items buttons{
        ui::textButton(u"查看审批流程"_s, [this, approval] { _showSteps(approval); }, {.size = ui::Size::Small}),
        ui::textButton(u"申请附件"_s, [this, approval] { _showAttachments(approval); }, {.size = ui::Size::Small}),
        ui::spacer(),
    };
    if (actions.review) {
        // Asked again as the flag changes, so both buttons are disabled while a review or
        // withdrawal is under way.
        const auto idle = [this] { return !_changing(); };
        buttons.push_back(ui::outlinedButton(u"拒绝"_s, [this, approval] { _review(approval, false); },
                                             {.enabled = idle, .tone = ui::Tone::Danger, .size = ui::Size::Small}));
        buttons.push_back(ui::filledButton(u"通过"_s, [this, approval] { _review(approval, true); },
                                           {.enabled = idle, .size = ui::Size::Small}));
    }
    lines.push_back(ui::row(buttons));
    return ui::card(ui::column(lines, {.gap = 8}));
}

// Keyword and mode are taken at the moment of the call; a change made afterwards needs a load of
// its own.
Task<> ApprovalCenterPage::_load() {
    co_await _list.load(_fetch({.keyword = _keyword, .listMode = _mode()}));
}

// The filter is taken by value: it then lives in the coroutine and is still there after the wait.
// The mode is returned beside the applications, so that the cards know which list they belong to.
Task<ApprovalList> ApprovalCenterPage::_fetch(ApprovalFilter filter) {
    co_return ApprovalList{.mode = filter.listMode, .approvals = co_await _repository.approvals(filter)};
}

// The keyword is kept, so a search goes on applying when the user switches lists. The mode must be
// set first, because _load reads it.
void ApprovalCenterPage::_setMode(ApprovalListMode mode) {
    _mode = mode;
    _load();
}

Task<> ApprovalCenterPage::_search() {
    const std::optional<QString> keyword = co_await ui::present<QString>(this, new ApprovalSearchDialog(_keyword));
    // Tests whether there was an answer, not whether the text is empty. Empty text clears the
    // filter and reloads; a dismissed dialog leaves the list alone.
    if (keyword) {
        _keyword = *keyword;
        co_await _load();
    }
}

// Asks for a note, sends the decision and reloads. The application is a copy, so it outlasts the
// waits even if the card it came from is gone.
Task<> ApprovalCenterPage::_review(EnterpriseApproval approval, bool approve) {
    const std::optional<QString> note =
        co_await ui::prompt(this, {.title = approve ? u"通过申请"_s : u"拒绝申请"_s,
                                   .field = {.hint = approve ? u"审批意见（可选）"_s : u"请填写拒绝原因"_s,
                                             .minLines = 2,
                                             .maxLines = 4,
                                             .maxLength = 500},
                                   .confirm = u"确定"_s});
    if (!note) {
        co_return;
    }
    // A note of blanks counts as no reason, so "  " stops a rejection before anything is sent. An
    // approval may go without a note.
    if (!approve && trim(*note).isEmpty()) {
        ui::showMessage(this, u"拒绝时请填写原因"_s);
        co_return;
    }
    // Checked after the prompt, since another change may have begun while it was open. There is no
    // wait between this check and raise(), so two changes cannot both get past it.
    if (_changing()) {
        co_return;
    }
    // The local lives until the coroutine ends, whether by success or failure, and so spans the
    // reload in _changed as well.
    const auto changing = _changing.raise();
    try {
        co_await _repository.reviewApproval(approval.id, {.approve = approve, .note = *note});
        co_await _changed();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// The steps are fetched before the sheet is made, so a failure shows a message and opens no empty
// sheet.
Task<> ApprovalCenterPage::_showSteps(EnterpriseApproval approval) {
    QList<EnterpriseApprovalStep> steps;
    try {
        steps = co_await _repository.approvalSteps(approval.id);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
        co_return;
    }
    ui::Items rows;
    for (const EnterpriseApprovalStep& step : steps) {
        // A radius of 14 is half the side of 28, which makes the badge a circle.
        QWidget* badge = ui::sized(
            {.width = 28, .height = 28},
            ui::surface(ui::label(QString::number(step.stepNo), ui::type::kCaption.bold().in(ui::color::kAccentText),
                                  {.alignment = Qt::AlignCenter}),
                        {.fill = ui::color::kAccentSoft, .radius = 14}));
        rows.push_back(
            ui::tile({.leading = badge,
                      .title = step.reviewerNick.isEmpty() ? u"用户 "_s + step.reviewerUid : step.reviewerNick,
                      .subtitle = step.reviewNote,
                      .trailing = ui::tag(approvalStepStatusLabel(step.status), stepTone(step.status))}));
    }
    auto* sheet = new ui::Sheet(u"审批流程"_s);
    sheet->setBody(ui::column(rows, {.gap = 0, .dividerIndent = 56}));
    co_await ui::present(this, sheet, u"approval_steps"_s);
}

// The sheet's callbacks capture copies of the repository and the id instead of the page, so they
// need neither this page nor the card.
Task<> ApprovalCenterPage::_showAttachments(EnterpriseApproval approval) {
    const qint64 id = approval.id;
    const CollaborationRepository repository = _repository;
    // The right to upload is worked out as for the `mine` list, whichever list the card was opened
    // from.
    co_await showCollaborationAttachmentSheet(
        this,
        {.title = u"申请附件"_s,
         .uploadAllowed = approvalCardActions(approval, ApprovalListMode::mine, _ownUid()).upload,
         .list = [repository, id] { return repository.approvalAttachments(id); },
         .upload = [repository, id](AttachmentFile file) { return repository.uploadApprovalAttachment(id, file); },
         .download = [repository](qint64 attachment) { return repository.downloadAttachment(attachment); }});
}

Task<> ApprovalCenterPage::_withdraw(EnterpriseApproval approval) {
    // The flag is read after the answer, because a review may have started while the question was
    // open. Swapping the two operands would test it too early.
    if (!co_await ui::confirm(this, {.title = u"撤销申请"_s,
                                     .text = u"只有待审批的申请可以撤销，确定继续吗？"_s,
                                     .confirm = u"撤销"_s,
                                     .danger = true}) ||
        _changing()) {
        co_return;
    }
    const auto changing = _changing.raise();
    try {
        co_await _repository.deleteApproval(approval.id);
        co_await _changed();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> ApprovalCenterPage::_create() {
    std::vector<ui::ChoiceEntry> entries;
    for (const ApplicationKind& kind : applicationKinds()) {
        entries.push_back({.title = kind.title, .subtitle = kind.subtitle, .icon = kind.icon});
    }
    // The answer is an index into the entries, which were filled in the order of
    // applicationKinds(), so it fits that list as well.
    const std::optional<int> chosen =
        co_await ui::choose(this, {.title = u"发起申请"_s, .entries = entries, .asSheet = true});
    if (!chosen) {
        co_return;
    }
    const ApprovalType type = applicationKinds()[*chosen].type;
    // The form answers with an optional. Both a dismissed form, which gives none, and an answer of
    // false compare unequal to true, and then nothing is reloaded.
    if (co_await ui::push<bool>(this, new ApprovalFormPage(_repository, _controller, type), u"approval_form"_s) ==
        true) {
        co_await _changed();
    }
}

// Tells the owner first, if it gave a callback, and then hands back the task of the reload.
// Callers wait for that task, so their change counts as running until the new list has arrived.
Task<> ApprovalCenterPage::_changed() {
    if (_onChanged) {
        _onChanged();
    }
    return _load();
}

} // namespace quorvia
