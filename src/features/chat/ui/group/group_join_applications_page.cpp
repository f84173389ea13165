/*
 * Shows a group's join applications and sends the user's decisions on them. Free functions read
 * the JSON and do the server work through the controller alone, so that work does not lean on the
 * page; the page awaits them and keeps the results in its states. _show() takes in the answer of a
 * plain load as well as of the reload after a decision, and sync() makes rows from it. _busyId
 * marks the one decision in progress: it takes the action from the buttons of all pending rows and
 * holds back reloads that a controller change would start.
 */
#include "features/chat/ui/group/group_join_applications_page.h"

#include "base/error_hook.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

enum class ApplicationStatus { pending, approved, rejected };

ApplicationStatus statusOf(const Json& application) {
    // Codes 0 and 2 both count as pending and 1 as approved; any other code, such as 3, reads as
    // rejected.
    switch (intValue(application["status"])) {
    case 0:
    case 2:
        return ApplicationStatus::pending;
    case 1:
        return ApplicationStatus::approved;
    default:
        return ApplicationStatus::rejected;
    }
}

/// The id that a decision names.
QString decisionIdOf(const Json& application) {
    return firstText(application, {"id", "aid", "applyid"});
}

/// The id by which the row in progress is marked.
QString rowIdOf(const Json& application) {
    // An application that carries only "applyid" gives an empty text here. sync() then keys its
    // row by position, and _decide() falls back to the decision's id.
    return firstText(application, {"id", "aid"});
}

QString applicantNames(const Json& application) {
    QStringList names;
    for (const Json& applicant : listFrom(application["applicants"])) {
        names.append(firstText(applicant, {"nick"}, u"申请人"_s));
    }
    // Each applicant without a nick still takes a place in the joined text, as in "林晓、申请人". The
    // application's own nick fields count only when it lists no applicants.
    return names.isEmpty() ? firstText(application, {"nick", "srcnick"}, u"申请人"_s) : names.join(u"、"_s);
}

QString avatarOf(const Json& application) {
    const Json::Array applicants = listFrom(application["applicants"]);
    // With several applicants, the first one's picture stands for the whole application.
    return firstText(applicants.empty() ? application : applicants.front(), {"avatar"});
}

/// Loads the applications and hands the pending count to the controller, also when the screen has closed by then.
Task<Json::Array> loadJoinApplications(ChatController* controller, QString groupid) {
    Json::Array applications = co_await controller->repository()->groups().groupJoinApplications(groupid);
    qint64 pending = 0;
    for (const Json& application : applications) {
        // Statuses 0, 1, 2 and 3 give a pending count of 2.
        pending += statusOf(application) == ApplicationStatus::pending ? 1 : 0;
    }
    // Set before the answer is handed on and through the controller only, so the count is updated
    // even if nobody takes the answer any more.
    controller->setPendingGroupApplicationCount(groupid, pending);
    co_return applications;
}

/// Sends a decision and, once the server took it, starts reading the applications again. Both go on when the screen
/// has closed by then, so that the pending count follows the decision. Answers the running reload.
Task<Task<Json::Array>> sendJoinDecision(ChatController* controller, QString groupid, QString id, bool approve) {
    GroupApi& groups = controller->repository()->groups();
    // The temporary TracedAction and the lambda live until this whole co_await expression is done,
    // so they outlast the request. A refused decision throws here, and no reload starts.
    co_await traced(TracedAction(approve ? u"group.join_application.approve"_s : u"group.join_application.reject"_s,
                                 u"group_application"_s,
                                 {.targetId = id, .details = Json::object({{"groupId", groupid}})}),
                    [&] { return groups.dealGroupJoinApplication(id, approve); });
    // Returned without being awaited: the outer task ends as soon as the decision is taken, and
    // the caller awaits the reload separately.
    co_return loadJoinApplications(controller, groupid);
}

} // namespace

QString groupJoinApplicationSourceText(const Json& application) {
    qint64 kind = intValue(application["applytype"]);
    const QString operatorUid = firstText(application, {"operuid"});
    const Json::Array applicants = listFrom(application["applicants"]);
    // Type 0 is checked against who filed it. With operuid "7" and the single applicant "9" it
    // becomes an invitation; with the single applicant "7" it stays the applicant's own request.
    // Two applicants always make it an invitation, even if one of them filed it.
    if (kind == 0 && !operatorUid.isEmpty() && !applicants.empty()) {
        QStringList uids;
        for (const Json& applicant : applicants) {
            if (const QString uid = firstText(applicant, {"uid"}); !uid.isEmpty()) {
                uids.append(uid);
            }
        }
        // Somebody other than the applicant filed it, so it is an invitation.
        if (uids.size() != 1 || uids.first() != operatorUid) {
            kind = 1;
        }
    }
    const QString source = firstText(application, {"sourceNick", "srcnick"});
    // Types 1 and 3 name the person behind the application where a nick is given and say so where
    // it is not. Type 0 and unknown types share the default text.
    switch (kind) {
    case 1:
        return source.isEmpty() ? u"来源：群成员邀请（邀请人资料未返回）"_s : u"来源："_s + source + u" 邀请"_s;
    case 2:
        return u"来源：搜索群号"_s;
    case 3:
        return source.isEmpty() ? u"来源：群名片（推荐人资料未返回）"_s : u"来源："_s + source + u" 分享的群名片"_s;
    default:
        return u"来源：本人申请加入"_s;
    }
}

// The revision is noted at construction, so only changes after that trigger a reload; the first
// load is started explicitly at the end.
GroupJoinApplicationsPage::GroupJoinApplicationsPage(ChatController& controller, QString groupid)
    : _controller(controller), _groupid(std::move(groupid)), _lastRevision(controller.groupJoinApplicationRevision()) {
    KivOperationLog::setPage(u"group_join_applications"_s);
    setTitle(u"入群审核"_s);
    connect(&controller, &ChatController::changed, this, &GroupJoinApplicationsPage::_followController);

    QWidget* errorRow = ui::shownWhile(
        ui::isNotEmpty(_error),
        ui::padded({16, 12, 16, 0}, ui::banner({.tone = ui::Tone::Danger,
                                                .icon = "exclamation-circle"_icon,
                                                .text = _error,
                                                .trailing = ui::textButton(u"重试"_s, [this] { _load(); },
                                                                           {.tone = ui::Tone::Danger})})));
    // True only until there are rows: a reload of a filled list keeps its rows on screen instead
    // of a spinner. The text for an empty list also waits for this and for the absence of an
    // error, so a failed load does not pass for "no applications".
    const auto waiting = [this] { return _loading() && _applications->empty(); };
    QWidget* spinner = ui::shownWhile(waiting, ui::padded({0, 240, 0, 0}, ui::spinner()));
    QWidget* none = ui::shownWhile([this, waiting] { return _error->isEmpty() && !waiting(); },
                                   ui::centered(ui::label(u"暂无待审核申请"_s, ui::type::kSecondary)));
    _list = ui::paintedList({.name = u"入群申请"_s,
                             .rowHeight = 96,
                             .header = ui::column({errorRow, spinner}, {.gap = 0}),
                             .empty = none,
                             .maxWidth = ui::kFormWidth,
                             .scroll = {.onRefresh = [this] { return _load(); }}});
    setBody(_list);
    _load();
}

void GroupJoinApplicationsPage::sync() {
    // The busy id counts as well as the data, because a decision in progress changes the buttons
    // of all pending rows, not just its own.
    if (_listedRevision == _applications.revision() && _listedBusyId == _busyId()) {
        return;
    }
    _listedRevision = _applications.revision();
    _listedBusyId = _busyId();
    ui::ListRows rows;
    int position = 0;
    for (const Json& application : _applications()) {
        const QString id = rowIdOf(application);
        // The position stands in for a missing id so that such rows still get distinct keys: the
        // third one becomes "#2". The layout keeps its own copy of the application, independent of
        // the list held in the state.
        rows.push_back({.key = (id.isEmpty() ? u"#"_s + QString::number(position) : id),
                        .layout = [this, application](ui::RowLayout& row) { _layOutRow(row, application); },
                        .stamp = ui::Stamp(position, _busyId(), _applications.revision())});
        ++position;
    }
    _list->setRows(std::move(rows));
}

void GroupJoinApplicationsPage::_followController() {
    // The signal does not say what changed, so the revision picks out the changes that concern
    // join applications.
    const int revision = _controller.groupJoinApplicationRevision();
    if (revision == _lastRevision) {
        return;
    }
    _lastRevision = revision;
    // A change that arrives while a load or a decision runs is not loaded.
    if (!_loading() && _busyId->isEmpty()) {
        _load();
    }
}

void GroupJoinApplicationsPage::_layOutRow(ui::RowLayout& row, const Json& application) {
    constexpr int kSide = 16;
    const ApplicationStatus status = statusOf(application);
    const int actionsWidth = status == ApplicationStatus::pending ? 152 : 64;
    const int textLeft = kSide + 40 + 12;
    // What is left between avatar and actions. The text starts at 16 + 40 + 12 = 68, so a row 400
    // wide leaves 400 - 68 - 16 - 152 - 8 = 156 for a pending application and 244 for a decided
    // one.
    const int textWidth = row.width() - textLeft - kSide - actionsWidth - 8;

    const QString time = firstText(application, {"createtime", "createTime"});
    QString details =
        firstText(application, {"applymsg"}, u"申请加入群聊"_s) + u'\n' + groupJoinApplicationSourceText(application);
    if (!time.isEmpty()) {
        details += u"\n申请时间："_s + time;
    }
    row.text({textLeft, 12, textWidth, 20}, applicantNames(application), ui::type::kBody.bold());
    const QRect body = row.paragraph({textLeft, 36}, textWidth, details, ui::type::kCaption);
    // QRect::bottom() is the last row of pixels inside, so 13 leaves a gap of 12. Details from 36
    // with a height of 50 end at 85 and make the row 98 high; a short text gets the minimum of 72.
    row.setHeight(std::max(72, body.bottom() + 13));

    const QString avatar = avatarOf(application);
    row.paint({kSide, 14, 40, 40},
              avatarPainter({.url = avatar.isEmpty() ? QString() : _controller.resourceUrl(avatar).value_or(QString())},
                            row.repainter()));

    // Takes the row's height, so it has to come after setHeight().
    const QRect actions(row.width() - kSide - actionsWidth, 0, actionsWidth, row.height());
    switch (status) {
    case ApplicationStatus::pending: {
        // While any decision runs, each pending row gets buttons without an action; the row whose
        // id matches also changes its label to 处理中.
        const bool idle = _busyId->isEmpty();
        const bool inProgress = !idle && _busyId() == rowIdOf(application);
        const QRect approve =
            row.button(actions, inProgress ? u"处理中"_s : u"同意"_s,
                       idle ? ui::Action([this, application] { _decide(application, true); }) : ui::Action());
        // The right edge moves in by the width of the approve button plus a gap of 8, which puts
        // the reject button to its left however wide the label is.
        row.button(actions.adjusted(0, 0, -(approve.width() + 8), 0), u"拒绝"_s,
                   idle ? ui::Action([this, application] { _decide(application, false); }) : ui::Action(),
                   ui::Tone::Neutral);
        break;
    }
    case ApplicationStatus::approved:
        row.text(actions, u"已同意"_s, ui::type::kSecondary.in(ui::color::kAccentText), Qt::AlignRight);
        break;
    case ApplicationStatus::rejected:
        row.text(actions, u"已拒绝"_s, ui::type::kSecondary, Qt::AlignRight);
        break;
    }
    row.setDivider(textLeft);
}

Task<> GroupJoinApplicationsPage::_load() {
    return _show(loadJoinApplications(&_controller, _groupid));
}

// Failures end here: the rows stay, and the error appears in the banner. So when a decision
// succeeds but its reload fails, _decide() still reports the decision as done.
Task<> GroupJoinApplicationsPage::_show(Task<Json::Array> applications) {
    _loading = true;
    _error = QString();
    try {
        _applications = co_await applications;
    } catch (const std::exception& failure) {
        _error = errorText(failure);
    }
    _loading = false;
}

Task<> GroupJoinApplicationsPage::_decide(Json application, bool approve) {
    const QString id = decisionIdOf(application);
    if (id.isEmpty() || !_busyId->isEmpty()) {
        co_return;
    }
    if (!approve &&
        !co_await ui::confirm(
            this, {.title = u"拒绝入群申请"_s, .text = u"确定拒绝这条入群申请吗？"_s, .confirm = u"确认拒绝"_s})) {
        co_return;
    }
    // Checked again because another decision can have started while the confirmation was open.
    if (!_busyId->isEmpty()) {
        co_return;
    }
    // Must not be empty, since an empty _busyId means that no decision runs; hence the fallback to
    // the decision's id, which was checked above.
    _busyId = rowIdOf(application).isEmpty() ? id : rowIdOf(application);
    const auto idle = Finally(this, [this] { _busyId = QString(); });
    try {
        // The inner await ends once the server took the decision, the outer one once the fresh
        // list is shown. _busyId stays set through both, so the buttons come back only with the
        // new data.
        co_await _show(co_await sendJoinDecision(&_controller, _groupid, id, approve));
        ui::showMessage(this, approve ? u"已同意，成员已加入群聊"_s : u"已拒绝入群申请"_s);
    } catch (const std::exception& failure) {
        _error = errorText(failure);
        ui::showMessage(this, _error());
    }
}

} // namespace quorvia
