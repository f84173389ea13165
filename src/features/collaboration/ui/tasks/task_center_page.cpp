#include "features/collaboration/ui/tasks/task_center_page.h"

#include "base/clock.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/tasks/task_detail_page.h"
#include "features/collaboration/ui/tasks/task_form_page.h"
#include "features/collaboration/ui/tasks/task_rules.h"

#include <QPointer>

namespace quorvia {
namespace {

constexpr int kPriorityBar = 4;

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
    default:
        return ui::Tone::Warning;
    }
}

QString statusText(TaskStatus status) {
    switch (status) {
    case TaskStatus::inProgress:
        return u"进行中"_s;
    case TaskStatus::done:
        return u"已完成"_s;
    case TaskStatus::cancelled:
        return u"已取消"_s;
    default:
        return u"待开始"_s;
    }
}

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
        ui::Options<QString> people{{QString(), u"全部负责人"_s}};
        for (const AssigneeOption& option : assignees) {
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
    if (_options.canCreateTask) {
        setFloatingButton(ui::floatingButton(u"发布任务"_s, [this] { _create(); }, {.icon = "plus-lg"_icon}));
    }
    setBackground(ui::color::kCanvas);
    setBody(_body());
    _load();
}

void TaskCenterPage::opened() {
    showCollaborationGuideOnFirstVisit(this, CollaborationModule::task);
}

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
    QWidget* list = ui::rebuiltOn([this] { return _listing.revision(); },
                                  [this] {
                                      ui::Items cards;
                                      for (const EnterpriseTask& task : _listing.items().tasks) {
                                          cards.push_back(_card(task));
                                      }
                                      return ui::column(cards, {.gap = 8});
                                  });
    QWidget* content = ui::firstOf({{[this, empty] { return empty() && _listing.error().has_value(); }, failed},
                                    {empty, none},
                                    {true, ui::padded({16, 12, 16, 88}, list)}});
    return ui::firstOf({{[this, empty] { return empty() && _listing.loading(); }, ui::loadingView()},
                        {true, ui::scroll(ui::widthCap(content), {.onRefresh = [this] { return _load(); }})}});
}

QWidget* TaskCenterPage::_card(const EnterpriseTask& task) {
    const bool controls = _isCreator(task) || _options.canManage;
    const bool done = task.status == TaskStatus::done;
    ui::TextStyle titleStyle = ui::type::kRowTitle.bold();
    titleStyle.struck = done;
    ui::Items header{ui::surface(ui::sized({.width = kPriorityBar, .height = 20}, new QWidget),
                                 {.fill = priorityColor(task.priority)}),
                     ui::expanded(ui::label(task.title, titleStyle, {.lines = 1})),
                     ui::tag(statusText(task.status), statusTone(task.status))};
    if (controls) {
        header.push_back(ui::menuButton("three-dots"_icon, u"更多"_s, [this, task] {
            return ui::MenuItems{{.text = u"删除任务"_s,
                                  .icon = "trash3"_icon,
                                  .onChosen = [this, task] { _delete(task); },
                                  .danger = true}};
        }));
    }
    ui::Items lines{ui::row(header, {.gap = 8})};
    if (!task.description.isEmpty()) {
        lines.push_back(ui::label(task.description, ui::type::kSecondary, {.lines = 3}));
    }
    lines.push_back(ui::progressBar(double(task.progress) / 100));
    lines.push_back(ui::row({ui::caption(u"进度 "_s + QString::number(task.progress) + u'%'), ui::spacer(),
                             ui::caption(u"负责人 "_s + taskAssigneeName(task))}));
    if (task.dueAt) {
        const bool overdue = *task.dueAt < toLocalDateTime(Clock::current().now()) && !done;
        lines.push_back(ui::label(u"截止 "_s + collaborationDisplayTime(*task.dueAt),
                                  overdue ? ui::type::kCaption.in(ui::color::kWarning) : ui::type::kCaption));
    }
    if (task.linkedScheduleId) {
        lines.push_back(ui::caption(u"已关联日程 #"_s + QString::number(*task.linkedScheduleId)));
    }
    ui::Items chips{ui::tag(task.myAcknowledgedAt ? u"我已收到"_s : u"等待我确认"_s,
                            task.myAcknowledgedAt ? ui::Tone::Accent : ui::Tone::Amber)};
    if (task.myReportedAt) {
        chips.push_back(ui::tag(u"我的汇报 "_s + QString::number(task.myProgress) + u'%', ui::Tone::Info));
    }
    chips.push_back(ui::tag(task.audienceType == TaskAudience::everyone ? u"全平台用户快照"_s : u"部分用户"_s));
    if (controls) {
        chips.push_back(ui::tag(u"已收到 "_s + QString::number(task.acknowledgedCount) + u'/' +
                                    QString::number(task.audienceCount) + u" · 已汇报 "_s +
                                    QString::number(task.reportCount),
                                ui::Tone::Neutral));
    }
    lines.push_back(ui::flow(chips, {.gap = 6}));
    return ui::card(ui::column(lines, {.gap = 8}), {.name = task.title, .onTap = [this, task] { _openDetail(task); }});
}

bool TaskCenterPage::_isCreator(const EnterpriseTask& task) const {
    return task.creatorUid == currentUid(_controller);
}

bool TaskCenterPage::_hasFilter() const {
    return !_filter.keyword.isEmpty() || !_filter.assigneeUid.isEmpty() || _filter.status || _filter.overdue;
}

Task<> TaskCenterPage::_load() {
    co_await _listing.load(_fetch(_filter, _listing.items().members));
}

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
        requestSync();
        co_await _load();
    }
}

Task<> TaskCenterPage::_openDetail(EnterpriseTask task) {
    auto* detail = new TaskDetailPage(_repository, _controller, task,
                                      {.canManage = _options.canManage,
                                       .canCreateTask = _options.canCreateTask,
                                       .onProgress = [page = QPointer(this), task]() -> Task<> {
                                           return page ? page->_updateProgress(task) : Task<>::ready();
                                       }});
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
    const bool mayCancel = _options.canManage || _isCreator(task);
    const std::optional<TaskProgressDraft> draft =
        co_await ui::present<TaskProgressDraft>(this, new TaskProgressDialog(task, mayCancel));
    if (!draft) {
        co_return;
    }
    try {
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
    if (_options.onChanged) {
        _options.onChanged();
    }
    _load();
}

} // namespace quorvia
