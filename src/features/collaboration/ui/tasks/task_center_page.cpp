/*
 * Shows the user's tasks as painted cards and runs the dialogs and screens that act on them. A
 * load fetches tasks for the current filter together with the members who feed the assignee
 * choices, and the cards are drawn from that listing. Dialogs work on their own copies and hand
 * back a result or nothing, so the page changes its filter or calls the server once one is
 * confirmed. Successful changes meet in one place, which tells the owner of the page and then
 * reloads.
 */
#include "features/collaboration/ui/tasks/task_center_page.h"

#include "base/clock.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/domain/enterprise_task.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/tasks/task_detail_page.h"
#include "features/collaboration/ui/tasks/task_form_page.h"
#include "features/collaboration/ui/tasks/task_rules.h"

#include <QCursor>
#include <QPointer>

#include <algorithm>

namespace quorvia {
namespace {

constexpr int kPriorityBar = 4;
constexpr int kPriorityBarHeight = 18;
constexpr int kCardMargin = 16;
constexpr int kCardGap = 10;
constexpr int kCardPadding = 14;
constexpr int kCardRadius = 12;
constexpr int kLineGap = 8;
constexpr int kProgressHeight = 6;
constexpr int kChipGap = 6;
constexpr int kMenuButton = 32;
constexpr int kListStart = 8;
constexpr int kListEnd = 88;

// Priorities other than urgent and low share the accent colour.
QColor priorityColor(TaskPriority priority) {
    switch (priority) {
    case TaskPriority::urgent:
        return ui::color::kWarning;
    case TaskPriority::low:
        return ui::color::kHintText;
    default:
        return ui::color::kAccent;
    }
}

ui::Tone statusTone(TaskStatus status) {
    switch (status) {
    case TaskStatus::inProgress:
        return ui::Tone::Info;
    case TaskStatus::done:
        return ui::Tone::Accent;
    case TaskStatus::cancelled:
        return ui::Tone::Neutral;
    // A task that has not started lands here, as would any status without a case above.
    default:
        return ui::Tone::Warning;
    }
}

// Empty while there is no session.
QString currentUid(const ChatController& controller) {
    return controller.session() ? controller.session()->userId : QString();
}

/// The working copy of the filters, applied or dropped as a whole.
class TaskFilterDialog final : public ui::Dialog {
public:
    TaskFilterDialog(const TaskFilter& filter, QList<AssigneeOption> assignees)
        : Dialog(u"搜索与筛选任务"_s),
          _keyword(ui::textField({.label = u"搜索标题或任务说明"_s, .icon = "search"_icon, .text = filter.keyword})),
          _status(this, filter.status),
          _assignee(this, filter.assigneeUid),
          _overdue(this, filter.overdue) {
        ui::Options<std::optional<TaskStatus>> statuses{{std::nullopt, u"全部状态"_s},
                                                        {TaskStatus::notStarted, u"待开始"_s},
                                                        {TaskStatus::inProgress, u"进行中"_s},
                                                        {TaskStatus::done, u"已完成"_s}};
        // The empty uid stands for all assignees, and _hasFilter reads it the same way.
        ui::Options<QString> people{{QString(), u"全部负责人"_s}};
        for (const AssigneeOption& option : assignees) {
            // A person without a label is still selectable under the uid: "42" is shown as "用户
            // 42".
            people.push_back({option.uid, option.label.isEmpty() ? u"用户 "_s + option.uid : option.label});
        }
        setBody(ui::column({
            _keyword,
            ui::dropDown<std::optional<TaskStatus>>(
                {.label = u"任务状态"_s, .options = statuses, .value = _status, .onChanged = _status.setter()}),
            ui::dropDown<QString>(
                {.label = u"负责人"_s, .options = people, .value = _assignee, .onChanged = _assignee.setter()}),
            ui::switchTile({.title = u"只看逾期任务"_s}, _overdue, _overdue.setter()),
        }));
        // Both buttons pop a whole filter. Clearing pops a default one, which _openFilters applies
        // like any other; closing the dialog without a result leaves the page's filter as it was.
        setActions({ui::textButton(u"清空"_s, [this] { pop(TaskFilter()); }), ui::filledButton(u"应用"_s, [this] {
                        pop(TaskFilter{.status = _status(),
                                       .keyword = trim(_keyword->text()),
                                       .assigneeUid = _assignee(),
                                       .overdue = _overdue()});
                    })});
    }

private:
    ui::TextField* _keyword;
    ui::State<std::optional<TaskStatus>> _status;
    ui::State<QString> _assignee;
    ui::State<bool> _overdue;
};

/// Sets a task's overall status and progress; pops with the draft when saved.
class TaskProgressDialog final : public ui::Dialog {
public:
    // Progress and status live in one draft, since the two depend on each other. The slider and
    // the drop-down both edit it and both read their value back from it, so a change made through
    // one shows in the other.
    TaskProgressDialog(const EnterpriseTask& task, bool mayCancel)
        : Dialog(task.title), _draft(this, TaskProgressDraft(task, mayCancel)) {
        const ui::Options<TaskStatus> statuses{{TaskStatus::notStarted, u"待开始"_s},
                                               {TaskStatus::inProgress, u"进行中"_s},
                                               {TaskStatus::done, u"已完成"_s},
                                               {TaskStatus::cancelled, u"已取消"_s, {}, mayCancel}};
        setBody(ui::column({
            ui::label([this] { return u"完成进度 "_s + QString::number(_draft().progress()) + u'%'; }),
            ui::slider({.name = u"完成进度"_s,
                        .max = 100,
                        .step = 5,
                        .value = [this] { return int(_draft().progress()); },
                        .onChanged = [this](int value) { _draft.edit().slide(value); },
                        .enabled = _draft->canSlide()}),
            ui::dropDown<TaskStatus>({.label = u"任务状态"_s,
                                      .options = statuses,
                                      .value = [this] { return _draft().status(); },
                                      .onChanged = [this](TaskStatus status) { _draft.edit().choose(status); }}),
        }));
        // The draft leaves the dialog by value; nothing is sent to the server until
        // _updateProgress receives it.
        setActions({cancelButton(), ui::filledButton(u"保存"_s, [this] { pop(_draft()); })});
    }

private:
    ui::State<TaskProgressDraft> _draft;
};

} // namespace

TaskCenterPage::TaskCenterPage(CollaborationRepository repository, ChatController& controller,
                               TaskCenterOptions options)
    : _repository(std::move(repository)), _controller(controller), _options(std::move(options)) {
    setTitle(u"任务中心"_s);
    setActions({collaborationGuideButton(this, CollaborationModule::task),
                ui::iconButton("funnel"_icon, u"搜索与筛选"_s, [this] { _openFilters(); },
                               {.dot = [this] { return _hasFilter(); }})});
    // Without the right to create tasks the button is not built at all, and the empty view in
    // _body words its hint to match.
    if (_options.canCreateTask) {
        setFloatingButton(ui::floatingButton(u"发布任务"_s, [this] { _create(); }, {.icon = "plus-lg"_icon}));
    }
    setBackground(ui::color::kCanvas);
    setBody(_body());
    // Not awaited: the page is shown at once and the body follows the loader's state.
    _load();
}

void TaskCenterPage::opened() {
    showCollaborationGuideOnFirstVisit(this, CollaborationModule::task);
}

// Chooses between three views. With no tasks and a load under way it is the loading view; with no
// tasks and no load it is the list's empty view, which shows the failure if there is one and the
// hint otherwise. Once tasks are there, the list stays in place during a reload.
QWidget* TaskCenterPage::_body() {
    const auto empty = [this] { return _listing.items().tasks.isEmpty(); };
    QWidget* failed = ui::stateView({.icon = "cloud-slash"_icon,
                                     .title = u"任务加载失败"_s,
                                     .subtitle = [this] { return _listing.error().value_or(QString()); },
                                     .actionLabel = u"重新加载"_s,
                                     .onAction = [this] { _load(); }});
    QWidget* none = ui::stateView({.icon = "check2-square"_icon,
                                   .title = u"暂无任务"_s,
                                   .subtitle = _options.canCreateTask ? u"点击右下角发布第一项任务"_s
                                                                      : u"发布给你或分享给你的任务会显示在这里"_s});
    QWidget* emptyView = ui::firstOf({{[this] { return _listing.error().has_value(); }, failed}, {true, none}});
    QWidget* list = ui::paintedList({.name = u"任务"_s,
                                     .rows = [this] { return _rows(); },
                                     .rowHeight = 180,
                                     .header = ui::sized({.height = kListStart}, new QWidget),
                                     // Room under the last card for the floating button.
                                     .footer = ui::sized({.height = kListEnd}, new QWidget),
                                     .empty = emptyView,
                                     .maxWidth = ui::kFormWidth,
                                     .scroll = {.onRefresh = [this] { return _load(); }}});
    return ui::firstOf({{[this, empty] { return empty() && _listing.loading(); }, ui::loadingView()}, {true, list}});
}

ui::ListRows TaskCenterPage::_rows() {
    return ui::rowsOf(
        _listing.items().tasks, [](const EnterpriseTask& task) { return QString::number(task.id); },
        [this](ui::RowLayout& row, const EnterpriseTask& task) { _layOutCard(row, task); },
        [this](const EnterpriseTask& task) { return ui::Stamp(_listing.revision(), _isOverdue(task)); });
}

// A deadline equal to the current time is not overdue yet, and a finished task or one without a
// deadline is not overdue at all.
bool TaskCenterPage::_isOverdue(const EnterpriseTask& task) const {
    return task.dueAt && *task.dueAt < toLocalDateTime(Clock::current().now()) && task.status != TaskStatus::done;
}

void TaskCenterPage::_layOutCard(ui::RowLayout& row, const EnterpriseTask& task) {
    // The surface is drawn first and the content over it, so the content is measured once on a scratch layout.
    ui::RowLayout measure(row.width(), 0, {});
    const int contentBottom = _layOutCardContent(measure, task);
    // Half of the gap lies above the card and half below, so neighbouring cards are 10 apart. In a
    // row 400 wide whose content ends at 150, the card starts at x 16 and y 5, is 368 wide and 159
    // high, and the row becomes 169 high.
    const QRect card(kCardMargin, kCardGap / 2, row.width() - 2 * kCardMargin,
                     contentBottom + kCardPadding - kCardGap / 2);
    row.box(card, ui::color::kSurface, kCardRadius);
    _layOutCardContent(row, task);
    row.setHeight(card.bottom() + 1 + kCardGap / 2);
    // The task is captured by value, because a tap comes long after this layout call has returned.
    row.setGestures({.onTap = [this, task] { _openDetail(task); }});
}

// Runs twice per card, on the scratch layout and on the real one, so its geometry may depend on
// nothing but the row's width and the task. A step that placed things differently in the second
// pass would no longer fit the surface drawn from the first. In a row 400 wide the content spans x
// 30 to 370 and starts at y 19.
int TaskCenterPage::_layOutCardContent(ui::RowLayout& row, const EnterpriseTask& task) {
    const bool controls = _isCreator(task) || _options.canManage;
    const int left = kCardMargin + kCardPadding;
    const int width = row.width() - 2 * left;
    const int right = left + width;
    int top = kCardGap / 2 + kCardPadding;

    ui::TextStyle titleStyle = ui::type::kRowTitle.bold();
    titleStyle.struck = task.status == TaskStatus::done;
    const int headerHeight = titleStyle.lineHeight();
    int headerRight = right;
    if (controls) {
        // The button reaches 6 beyond the content's right edge, into the card's padding: with
        // right at 370 it covers x 344 to 376, and the header's text ends at 340. It is centred on
        // the title line and may be taller than it.
        const QRect more(right - kMenuButton + 6, top + (headerHeight - kMenuButton) / 2, kMenuButton, kMenuButton);
        row.iconButton(more, "three-dots"_icon, u"更多"_s, [this, task] { _openCardMenu(task); });
        headerRight = more.left() - 4;
    }
    // The status tag is placed before the title, because the rectangle it takes decides where the
    // title has to end.
    const QRect status = row.tag({left, top, headerRight - left, headerHeight}, taskStatusLabel(task.status),
                                 statusTone(task.status), Qt::AlignRight);
    row.box({left, top + (headerHeight - kPriorityBarHeight) / 2, kPriorityBar, kPriorityBarHeight},
            priorityColor(task.priority), kPriorityBar / 2);
    const int titleLeft = left + kPriorityBar + 8;
    row.text({titleLeft, top, status.left() - 8 - titleLeft, headerHeight}, task.title, titleStyle);
    top += headerHeight + kLineGap;

    if (!task.description.isEmpty()) {
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1 before the
        // gap. A task without a description takes up no height here.
        top = row.paragraph({left, top}, width, task.description, ui::type::kSecondary, 3).bottom() + 1 + kLineGap;
    }

    row.box({left, top, width, kProgressHeight}, ui::color::kDivider, kProgressHeight / 2);
    // The bar is clamped to 0 to 100 while the caption below prints the number as it came.
    // Multiplying before dividing keeps the whole-number result close: 340 wide at 45 gives 153.
    // Nothing is drawn for a width of 0.
    if (const int filled = int(width * std::clamp<qint64>(task.progress, 0, 100) / 100); filled > 0) {
        row.box({left, top, filled, kProgressHeight}, ui::color::kAccent, kProgressHeight / 2);
    }
    top += kProgressHeight + kLineGap;

    const int captionHeight = ui::type::kCaption.lineHeight();
    const QRect progress = row.text({left, top, width / 2, captionHeight},
                                    u"进度 "_s + QString::number(task.progress) + u'%', ui::type::kCaption);
    // The assignee gets what the progress text leaves. The 9 is one pixel to step past right() and
    // a gap of 8: if the text's right() is 89, this one starts at 98.
    row.text({progress.right() + 9, top, right - progress.right() - 9, captionHeight},
             u"负责人 "_s + taskAssigneeName(task), ui::type::kCaption, Qt::AlignRight);
    top += captionHeight + kLineGap;

    // The deadline and schedule lines move top down only when they are drawn, so a card without
    // them is shorter and leaves no blank lines.
    if (task.dueAt) {
        const ui::TextStyle style = _isOverdue(task) ? ui::type::kCaption.in(ui::color::kWarning) : ui::type::kCaption;
        row.text({left, top, width, captionHeight}, u"截止 "_s + collaborationDisplayTime(*task.dueAt), style);
        top += captionHeight + kLineGap;
    }
    if (task.linkedScheduleId) {
        row.text({left, top, width, captionHeight}, u"已关联日程 #"_s + QString::number(*task.linkedScheduleId),
                 ui::type::kCaption);
        top += captionHeight + kLineGap;
    }

    // The first chip concerns the user's own receipt and is always there, so the loop below has
    // something to draw and chipsBottom moves past it.
    std::vector<std::pair<QString, ui::Tone>> chips{{task.myAcknowledgedAt ? u"我已收到"_s : u"等待我确认"_s,
                                                     task.myAcknowledgedAt ? ui::Tone::Accent : ui::Tone::Amber}};
    if (task.myReportedAt) {
        chips.emplace_back(u"我的汇报 "_s + QString::number(task.myProgress) + u'%', ui::Tone::Info);
    }
    chips.emplace_back(task.audienceType == TaskAudience::everyone ? u"全平台用户快照"_s : u"部分用户"_s,
                       ui::Tone::Neutral);
    // The counts over the whole audience are for the creator and managers, the same people who get
    // the menu button.
    if (controls) {
        chips.emplace_back(u"已收到 "_s + QString::number(task.acknowledgedCount) + u'/' +
                               QString::number(task.audienceCount) + u" · 已汇报 "_s +
                               QString::number(task.reportCount),
                           ui::Tone::Neutral);
    }
    // The chips wrap like words.
    int x = left;
    int chipsBottom = top;
    for (const auto& [text, tone] : chips) {
        const QSize size = ui::tagSize(text);
        // A chip moves to the next line when it would cross the right edge: at x 300 with a width
        // of 90 it would reach 390, past 370. The test x > left keeps a chip that is wider than
        // the whole line from leaving an empty line before it.
        if (x > left && x + size.width() > right) {
            x = left;
            top = chipsBottom + kChipGap;
        }
        const QRect taken = row.tag({x, top, right - x, size.height()}, text, tone);
        x = taken.right() + 1 + kChipGap;
        chipsBottom = taken.bottom() + 1;
    }

    // One past the last pixel row of the chips, which is what _layOutCard adds its padding to.
    return chipsBottom;
}

// The menu entry holds its own copy of the task, since it is chosen after this function has
// returned.
void TaskCenterPage::_openCardMenu(const EnterpriseTask& task) {
    ui::showMenu(
        this, QCursor::pos(),
        {{.text = u"删除任务"_s, .icon = "trash3"_icon, .onChosen = [this, task] { _delete(task); }, .danger = true}});
}

bool TaskCenterPage::_isCreator(const EnterpriseTask& task) const {
    return task.creatorUid == currentUid(_controller);
}

bool TaskCenterPage::_hasFilter() const {
    return !_filter.keyword.isEmpty() || !_filter.assigneeUid.isEmpty() || _filter.status || _filter.overdue;
}

Task<> TaskCenterPage::_load() {
    // The members already listed are passed along, so that a failed member request can fall back
    // on them.
    co_await _listing.load(_fetch(_filter, _listing.items().members));
}

// The filter and members are taken by value because the coroutine outlives the call expression
// that starts it. A failure of the task request goes on to the loader and becomes the page's
// error; a failure of the member request does not.
Task<TaskCenterPage::Listing> TaskCenterPage::_fetch(TaskFilter filter, QList<CollaborationMember> members) {
    Listing listing{.tasks = co_await _repository.tasks(filter), .members = std::move(members)};
    try {
        listing.members = co_await _repository.collaborationMembers();
    } catch (const std::exception&) {
        // The filter keeps the options it had.
    }
    co_return listing;
}

Task<> TaskCenterPage::_openFilters() {
    const QList<AssigneeOption> assignees =
        taskAssigneeOptions(currentUid(_controller), _controller.currentUserName(), _listing.items().members);
    const std::optional<TaskFilter> applied =
        co_await ui::present<TaskFilter>(this, new TaskFilterDialog(_filter, assignees));
    if (applied) {
        _filter = *applied;
        // The filter is a plain member and not a ui::State, so the page is asked to sync
        // explicitly. This comes before the load, so the dot on the filter button need not wait
        // for the server.
        requestSync();
        co_await _load();
    }
}

Task<> TaskCenterPage::_openDetail(EnterpriseTask task) {
    auto* detail = new TaskDetailPage(_repository, _controller, task,
                                      {.canManage = _options.canManage,
                                       .canCreateTask = _options.canCreateTask,
                                       .onProgress = [page = QPointer(this), task]() -> Task<> {
                                           // The detail page calls this later, and the QPointer is
                                           // null if this page has been destroyed by then. In that
                                           // case a finished task is returned, so the caller can
                                           // await it either way.
                                           return page ? page->_updateProgress(task) : Task<>::ready();
                                       }});
    // The detail page answers true when something was changed there; any other answer leaves the
    // listing as it is.
    if (co_await ui::push<bool>(this, detail) == true) {
        _changed();
    }
}

Task<> TaskCenterPage::_create() {
    if (co_await ui::push<bool>(this, new TaskFormPage(_repository, _controller, {})) == true) {
        _changed();
    }
}

Task<> TaskCenterPage::_updateProgress(EnterpriseTask task) {
    // The creator may cancel a task even without the right to manage tasks.
    const bool mayCancel = _options.canManage || _isCreator(task);
    const std::optional<TaskProgressDraft> draft =
        co_await ui::present<TaskProgressDraft>(this, new TaskProgressDialog(task, mayCancel));
    if (!draft) {
        co_return;
    }
    try {
        // Status and progress are sent together from one draft. If the call throws, _changed is
        // skipped and the listing keeps showing the old values.
        co_await _repository.updateTask(task.id, draft->status(), draft->progress());
        _changed();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> TaskCenterPage::_delete(EnterpriseTask task) {
    if (!co_await ui::confirm(this, {.title = u"删除任务"_s,
                                     .text = u"确定删除“"_s + task.title + u"”吗？"_s,
                                     .confirm = u"删除"_s,
                                     .danger = true})) {
        // Nothing is sent unless the user confirms.
        co_return;
    }
    try {
        co_await _repository.deleteTask(task.id);
        _changed();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

void TaskCenterPage::_changed() {
    // The callback is optional, and calling an empty std::function would throw.
    if (_options.onChanged) {
        _options.onChanged();
    }
    _load();
}

} // namespace quorvia
