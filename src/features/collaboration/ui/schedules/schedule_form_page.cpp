#include "features/collaboration/ui/schedules/schedule_form_page.h"

#include "base/date_time.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/date_time_flow.h"
#include "features/collaboration/ui/common/people_picker.h"
#include "features/collaboration/ui/schedules/schedule_rules.h"

namespace quorvia {
namespace {

constexpr qint64 kHour = 60 * 60;
constexpr int kDaysAhead = 3650;

QDateTime now() {
    return toLocalDateTime(Clock::current().now());
}

const ui::Options<qint64>& listedReminders() {
    static const ui::Options<qint64> options{{0, u"不提醒"_s},      {5, u"提前5分钟"_s},  {15, u"提前15分钟"_s},
                                             {30, u"提前30分钟"_s}, {60, u"提前1小时"_s}, {1440, u"提前1天"_s}};
    return options;
}

const ui::Options<ScheduleRepeat>& listedRepeats() {
    static const ui::Options<ScheduleRepeat> options{{ScheduleRepeat::none, u"不重复"_s},
                                                     {ScheduleRepeat::daily, u"每天"_s},
                                                     {ScheduleRepeat::weekly, u"每周"_s},
                                                     {ScheduleRepeat::monthly, u"每月"_s}};
    return options;
}

} // namespace

ScheduleFormPage::ScheduleFormPage(CollaborationRepository repository, ChatController& controller,
                                   ScheduleFormOptions options)
    : _repository(std::move(repository)),
      _controller(controller),
      _schedule(std::move(options.schedule)),
      _title(ui::textField(
          {.label = u"日程标题"_s, .text = _schedule ? _schedule->title : options.initialTitle, .maxLength = 120})),
      _description(ui::textField({.label = u"日程说明"_s,
                                  .text = _schedule ? _schedule->description : QString(),
                                  .minLines = 3,
                                  .maxLines = 5,
                                  .maxLength = 2000})),
      _startAt(this, _schedule ? _schedule->startAt : scheduleNextFullHour(now())),
      _endAt(this, _schedule ? _schedule->endAt : _startAt().addSecs(kHour)) {
    if (_schedule) {
        _allDay = _schedule->allDay;
        _reminderMinutes = _schedule->reminderMinutes;
        _repeat = _schedule->recurrenceType;
        _repeatEnd = _schedule->recurrenceUntil;
        _linkedTaskId = _schedule->linkedTaskId;
    } else {
        _linkedTaskId = options.initialLinkedTaskId;
    }
    QStringList participants;
    if (!_ownUid().isEmpty()) {
        participants.append(_ownUid());
    }
    for (const QString& uid : std::as_const(options.initialParticipantUids)) {
        if (!participants.contains(uid)) {
            participants.append(uid);
        }
    }
    _participants = participants;

    setBackground(ui::color::kCanvas);
    setTitle(_schedule ? u"编辑共享日程"_s : u"新建共享日程"_s);
    setActions({ui::textButton(u"保存"_s, [this] { _save(); }, {.busy = _saving})});
    setBody(ui::form({
        _title,
        _description,
        ui::section({
            ui::switchTile({.icon = "sun"_icon, .title = u"全天日程"_s}, _allDay, _allDay.setter()),
            ui::tile({.icon = "clock"_icon,
                      .title = u"开始时间"_s,
                      .value = [this] { return _timeText(_startAt()); },
                      .onTap = [this] { _pickTime(true); }}),
            ui::tile({.icon = "clock-history"_icon,
                      .title = u"结束时间"_s,
                      .value = [this] { return _timeText(_endAt()); },
                      .onTap = [this] { _pickTime(false); }}),
        }),
        ui::dropDown<qint64>({.label = u"提醒时间"_s,
                              .options = [this] { return _reminderOptions(); },
                              .value = _reminderMinutes,
                              .onChanged = _reminderMinutes.setter()}),
        ui::dropDown<ScheduleRepeat>({.label = u"重复规则"_s,
                                      .options = [this] { return _repeatOptions(); },
                                      .value = _repeat,
                                      .onChanged =
                                          [this](ScheduleRepeat repeat) {
                                              _repeat = repeat;
                                              if (repeat == ScheduleRepeat::none) {
                                                  _repeatEnd = std::nullopt;
                                              }
                                          }}),
        ui::shownWhile(
            [this] { return qToUnderlying(_repeat()) > 0; },
            ui::section({ui::tile(
                {.icon = "calendar-x"_icon,
                 .title = u"重复结束日期"_s,
                 .value = [this] { return _repeatEnd() ? scheduleDateText(_repeatEnd()->date()) : u"不设结束日期"_s; },
                 .onTap = [this] { _pickRepeatEnd(); }})})),
        ui::dropDown<std::optional<qint64>>({.label = u"关联任务（可选）"_s,
                                             .options = [this] { return _taskOptions(); },
                                             .value = _linkedTaskId,
                                             .onChanged = _linkedTaskId.setter()}),
        ui::section({ui::tile({.icon = "people"_icon,
                               .title = u"参与成员"_s,
                               .subtitle = [this] { return _participantSummary(); },
                               .onTap = [this] { _pickParticipants(); },
                               .subtitleLines = 2})}),
        ui::caption(
            u"只能分享给当前好友。任一方删除好友或拉黑后，对方将立即停止看到旧日程；重新加好友也需要再次分享。"_s),
    }));
    _loadTasks();
    _loadFriends();
}

QString ScheduleFormPage::_ownUid() const {
    return _controller.currentUserId();
}

QString ScheduleFormPage::_timeText(const QDateTime& time) const {
    return _allDay() ? scheduleDateText(time.date()) : collaborationDisplayTime(time);
}

ui::Options<qint64> ScheduleFormPage::_reminderOptions() const {
    ui::Options<qint64> options = listedReminders();
    // A value that another client stored stays as it is until the user picks one of the entries.
    if (std::ranges::find(options, _reminderMinutes(), &ui::Option<qint64>::value) == options.end()) {
        options.push_back({_reminderMinutes(), u"提前"_s + scheduleReminderText(_reminderMinutes())});
    }
    return options;
}

ui::Options<ScheduleRepeat> ScheduleFormPage::_repeatOptions() const {
    ui::Options<ScheduleRepeat> options = listedRepeats();
    if (std::ranges::find(options, _repeat(), &ui::Option<ScheduleRepeat>::value) == options.end()) {
        options.push_back({_repeat(), u"保持原有规则"_s});
    }
    return options;
}

ui::Options<std::optional<qint64>> ScheduleFormPage::_taskOptions() const {
    ui::Options<std::optional<qint64>> options{{std::nullopt, u"不关联任务"_s}};
    const std::optional<qint64> linked = _linkedTaskId();
    if (linked && std::ranges::find(_tasks(), *linked, &EnterpriseTask::id) == _tasks->end()) {
        options.push_back({linked, u"任务 #"_s + QString::number(*linked)});
    }
    for (const EnterpriseTask& task : _tasks()) {
        options.push_back({task.id, task.title});
    }
    return options;
}

QString ScheduleFormPage::_participantSummary() const {
    QStringList names;
    if (_participants->contains(_ownUid())) {
        names.append(_controller.currentUserName());
    }
    for (const CollaborationMember& friendRecord : _friends()) {
        if (_participants->contains(friendRecord.uid)) {
            names.append(friendRecord.nick);
        }
    }
    names.removeAll(QString());
    return names.isEmpty() ? u"仅自己"_s : names.join(u"、"_s);
}

void ScheduleFormPage::_keepOwnUid() {
    if (!_ownUid().isEmpty() && !_participants->contains(_ownUid())) {
        _participants.edit().append(_ownUid());
    }
}

Task<> ScheduleFormPage::_loadTasks() {
    try {
        _tasks = co_await _repository.tasks();
    } catch (const std::exception&) {
        // The drop-down then offers no task but the one already linked.
    }
}

Task<> ScheduleFormPage::_loadFriends() {
    try {
        _friends = co_await _repository.scheduleFriends();
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"好友列表加载失败："_s + errorText(failure));
        co_return;
    }
    // Only friends may take part: a former friend is dropped from an edited schedule.
    QStringList kept;
    for (const QString& uid : _participants()) {
        if (uid == _ownUid() || std::ranges::find(_friends(), uid, &CollaborationMember::uid) != _friends->end()) {
            kept.append(uid);
        }
    }
    _participants = kept;
    _keepOwnUid();
}

Task<> ScheduleFormPage::_pickTime(bool start) {
    const QDateTime current = start ? _startAt() : _endAt();
    const QDateTime moment = now();
    const std::optional<QDateTime> picked = co_await pickDateTime(this, {.initial = current,
                                                                         .first = moment.addSecs(-24 * kHour).date(),
                                                                         .last = moment.addDays(kDaysAhead).date(),
                                                                         .withTime = !_allDay()});
    if (!picked) {
        co_return;
    }
    QDateTime value = *picked;
    if (_allDay()) {
        value = QDateTime(picked->date(), start ? QTime(0, 0) : QTime(23, 59));
    }
    if (!start) {
        _endAt = value;
        co_return;
    }
    _startAt = value;
    if (_endAt() <= value) {
        _endAt = value.addSecs(kHour);
    }
}

Task<> ScheduleFormPage::_pickRepeatEnd() {
    const std::optional<QDateTime> picked = co_await pickDateTime(this, {.initial = _repeatEnd().value_or(_startAt()),
                                                                         .first = _startAt().date(),
                                                                         .last = now().addDays(kDaysAhead).date(),
                                                                         .withTime = false});
    if (picked) {
        _repeatEnd = QDateTime(picked->date(), QTime(23, 59, 59));
    }
}

Task<> ScheduleFormPage::_pickParticipants() {
    QList<PersonChoice> people;
    if (!_ownUid().isEmpty()) {
        people.append({.uid = _ownUid(),
                       .title = _controller.currentUserName(),
                       .subtitle = u"自己（必须参加）"_s,
                       .fixed = true});
    }
    for (const CollaborationMember& friendRecord : _friends()) {
        if (friendRecord.uid != _ownUid()) {
            people.append({.uid = friendRecord.uid, .title = friendRecord.nick});
        }
    }
    const std::optional<QStringList> chosen =
        co_await pickPeople(this, {.title = u"选择好友参与"_s, .people = people, .chosen = _participants()});
    if (chosen) {
        _participants = *chosen;
        _keepOwnUid();
    }
}

Task<> ScheduleFormPage::_save() {
    if (trim(_title->text()).isEmpty()) {
        ui::showMessage(this, u"请输入日程标题"_s);
        co_return;
    }
    if (_endAt() <= _startAt()) {
        ui::showMessage(this, u"结束时间必须晚于开始时间"_s);
        co_return;
    }
    ScheduleDraft draft{.title = _title->text(),
                        .description = _description->text(),
                        .startAt = _startAt(),
                        .endAt = _endAt(),
                        .allDay = _allDay(),
                        .reminderMinutes = _reminderMinutes(),
                        .recurrenceType = _repeat(),
                        .recurrenceUntil = _repeatEnd(),
                        .linkedTaskId = _linkedTaskId()};
    draft.participantUids.insertAll(_participants());
    const auto saving = _saving.raise();
    try {
        if (_schedule) {
            co_await _repository.updateSchedule(_schedule->id, draft);
        } else {
            co_await _repository.createSchedule(draft);
        }
        pop(true);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
