/*
 * Builds the form for a new task, checks what was entered and hands it to the repository. The
 * constructor lays out the fields around shared state, then starts _loadMembers(), whose results
 * feed the assignee list and the friend picker as they arrive. sync() keeps the selected assignee
 * among those on offer, and _save() reads the state back and closes the page on success. A
 * parentTaskId changes the whole path: no audience controls, no friends loaded and no check for
 * recipients.
 */
#include "features/collaboration/ui/tasks/task_form_page.h"

#include "base/clock.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/date_time_flow.h"
#include "features/collaboration/ui/common/people_picker.h"
#include "features/collaboration/ui/tasks/task_rules.h"

namespace quorvia {
namespace {

constexpr int kTitleLength = 120;
constexpr int kDescriptionLength = 2000;
constexpr int kLastDay = 3650;

} // namespace

// The initialisers read _options and _controller, not the moved-from parameter, so both members
// have to be set up before the fields that use them. The assignee starts as the signed-in user, or
// empty without a session.
TaskFormPage::TaskFormPage(CollaborationRepository repository, ChatController& controller, TaskFormOptions options)
    : _repository(std::move(repository)),
      _controller(controller),
      _options(std::move(options)),
      _title(ui::textField({.label = u"任务标题"_s, .text = _options.initialTitle, .maxLength = kTitleLength})),
      _description(
          ui::textField({.label = u"任务说明"_s, .minLines = 3, .maxLines = 6, .maxLength = kDescriptionLength})),
      _assigneeUid(this, _currentUid()),
      _dueAt(this, _options.initialDueAt) {
    setTitle(u"新建任务"_s);
    setActions({ui::textButton(u"保存"_s, [this] { _save(); }, {.busy = _saving})});
    // Passed as a function because _members is still empty while the constructor runs; the list
    // has to be worked out again once _loadMembers() has filled it.
    const auto assignees = [this] {
        ui::Options<QString> options;
        for (const AssigneeOption& option :
             taskAssigneeOptions(_currentUid(), _controller.currentUserName(), _members())) {
            // A member without a display name still needs a readable entry: uid 42 with an empty
            // label is shown as "UID 42".
            options.push_back({option.uid, option.label.isEmpty() ? u"UID "_s + option.uid : option.label});
        }
        return options;
    };
    ui::Items fields{
        _title,
        _description,
        ui::dropDown<QString>(
            {.label = u"负责人"_s, .options = assignees, .value = _assigneeUid, .onChanged = _assigneeUid.setter()}),
        ui::dropDown<TaskPriority>({.label = u"优先级"_s,
                                    .options = ui::Options<TaskPriority>{{TaskPriority::low, u"低"_s},
                                                                         {TaskPriority::normal, u"普通"_s},
                                                                         {TaskPriority::urgent, u"紧急"_s}},
                                    .value = _priority,
                                    .onChanged = _priority.setter()}),
    };
    // A child task gets a notice in place of the audience controls, so _audienceType and
    // _recipients keep their initial values, everyone and an empty list, until _save() sends them
    // along with the parentTaskId.
    if (_options.parentTaskId) {
        fields.push_back(ui::section({ui::tile({.icon = "diagram-3"_icon,
                                                .title = u"子任务沿用父任务的发布对象"_s,
                                                .subtitle = u"不能通过子任务扩大可见范围"_s})}));
    } else {
        fields.push_back(_audience());
    }
    fields.push_back(_dueTime());
    if (_options.linkedScheduleId) {
        fields.push_back(
            ui::section({ui::tile({.icon = "link-45deg"_icon,
                                   .title = u"关联日程"_s,
                                   .subtitle = u"日程 #"_s + QString::number(*_options.linkedScheduleId)})}));
    }
    setBody(ui::form(fields));
    _loadMembers();
}

void TaskFormPage::sync() {
    const auto options = taskAssigneeOptions(_currentUid(), _controller.currentUserName(), _members());
    // Moves the selection only when it is not on offer, so a choice the user made survives the
    // arrival of the members. Without a session the selection starts empty, and the first loaded
    // member takes its place. The value written is itself on the list, so running this again
    // changes nothing. With no options at all the selection is left alone.
    if (!options.isEmpty() && std::ranges::find(options, _assigneeUid(), &AssigneeOption::uid) == options.end()) {
        _assigneeUid = options.first().uid;
    }
}

QString TaskFormPage::_currentUid() const {
    return _controller.session() ? _controller.session()->userId : QString();
}

QWidget* TaskFormPage::_audience() {
    // A function, so the text follows both the audience type and the number of recipients.
    const auto caption = [this] {
        if (_audienceType() == TaskAudience::everyone) {
            return u"发布时固定当前全平台正常用户；以后新注册用户不会看到这项历史任务"_s;
        }
        return _recipients().isEmpty() ? u"只能从自己的当前有效好友中选择"_s
                                       : u"已选择 "_s + QString::number(_recipients().size()) + u" 位好友"_s;
    };
    return ui::column(
        {
            ui::label(u"发布对象"_s, ui::type::kHeading),
            ui::segmented<TaskAudience>(
                {.label = u"发布对象"_s,
                 .options = ui::Options<TaskAudience>{{TaskAudience::everyone, u"全部用户"_s, "globe"_icon},
                                                      {TaskAudience::chosenFriends, u"部分用户"_s, "people"_icon}},
                 .value = _audienceType,
                 .onChanged = _audienceType.setter(),
                 .enabled = [this] { return !_saving(); },
                 .wide = true}),
            ui::caption(caption),
            ui::shownWhile(
                [this] { return _audienceType() == TaskAudience::chosenFriends; },
                ui::outlinedButton([this] { return _recipients().isEmpty() ? u"选择接收好友"_s : u"修改接收好友"_s; },
                                   [this] { _selectRecipients(); },
                                   {.icon = "people"_icon, .enabled = [this] { return !_saving(); }})),
        },
        {.gap = 8});
}

QWidget* TaskFormPage::_dueTime() {
    // Clearing returns the state to no due time, which also swaps this button for the chevron
    // below: firstOf shows the button only while _dueAt has a value.
    QWidget* clear = ui::iconButton("x-lg"_icon, u"清除"_s, [this] { _dueAt = std::nullopt; });
    return ui::section({ui::tile(
        {.icon = "calendar-event"_icon,
         .title = [this] { return _dueAt() ? collaborationDisplayTime(*_dueAt()) : u"设置截止时间（可选）"_s; },
         .trailing = ui::firstOf({{[this] { return _dueAt().has_value(); }, clear},
                                  {true, ui::icon("chevron-right"_icon, 12, ui::color::kHintText)}}),
         .chevron = false,
         .onTap = [this] { _pickDueAt(); }})});
}

// The two requests have separate try blocks, so a failure to load the members does not keep the
// friends from loading. After a failure the list concerned stays empty and the form remains
// usable; the signed-in user can still be the assignee.
Task<> TaskFormPage::_loadMembers() {
    try {
        _members = co_await _repository.collaborationMembers();
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"可选负责人加载失败："_s + errorText(failure));
    }
    // Only the recipient picker uses the friends, and a child task does not show it.
    if (_options.parentTaskId) {
        co_return;
    }
    try {
        _friends = co_await _repository.taskFriends();
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"可选接收好友加载失败："_s + errorText(failure));
    }
}

Task<> TaskFormPage::_pickDueAt() {
    const QDateTime now = toLocalDateTime(Clock::current().now());
    // The picker opens at the due time already set, otherwise 24 hours ahead: at 15:00 today it
    // proposes 15:00 tomorrow, barring a clock change. If it returns nothing, _dueAt stays as it
    // was.
    const QDateTime start = _dueAt().value_or(now.addSecs(24 * 60 * 60));
    const DayRange range = daysAroundNow(1, kLastDay);
    if (const auto picked = co_await pickDateTime(this, {.initial = start, .first = range.first, .last = range.last})) {
        _dueAt = *picked;
    }
}

Task<> TaskFormPage::_selectRecipients() {
    // Nothing to pick from, so the picker is not opened and the earlier recipients stay.
    if (_friends().isEmpty()) {
        ui::showMessage(this, u"当前没有可选择的有效好友"_s);
        co_return;
    }
    // The present recipients go in as the starting choice, so the user amends the list instead of
    // starting over. No result leaves it untouched, while an empty result clears it and _save()
    // will then ask for at least one friend.
    if (const auto chosen = co_await pickPeople(
            this, {.title = u"选择任务接收好友"_s, .people = personChoicesOf(_friends()), .chosen = _recipients()})) {
        _recipients = *chosen;
    }
}

Task<> TaskFormPage::_save() {
    // Each check shows its message and ends the coroutine before anything is sent. The title is
    // trimmed for the test, so one made of spaces counts as missing.
    if (trim(_title->text()).isEmpty()) {
        ui::showMessage(this, u"请输入任务标题"_s);
        co_return;
    }
    // Empty when there is neither a session nor a loaded member to fall back on.
    if (_assigneeUid().isEmpty()) {
        ui::showMessage(this, u"请选择负责人"_s);
        co_return;
    }
    if (!_options.parentTaskId && _audienceType() == TaskAudience::chosenFriends && _recipients().isEmpty()) {
        ui::showMessage(this, u"请选择至少一位接收好友"_s);
        co_return;
    }
    // Raised after the checks, so a refused form never turns busy. The local holds the flag up
    // across the request and until the coroutine ends, whether by success or failure.
    const auto saving = _saving.raise();
    try {
        co_await _repository.createTask({.title = _title->text(),
                                         .description = _description->text(),
                                         .assigneeUid = _assigneeUid(),
                                         .priority = _priority(),
                                         .dueAt = _dueAt(),
                                         .parentTaskId = _options.parentTaskId,
                                         .linkedScheduleId = _options.linkedScheduleId,
                                         .audienceType = _audienceType(),
                                         .recipientUids = _recipients()});
        // Reached only if createTask() did not throw; after a failure the page stays open with its
        // input, ready for another try.
        pop(true);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
