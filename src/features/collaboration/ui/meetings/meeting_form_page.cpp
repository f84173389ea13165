#include "features/collaboration/ui/meetings/meeting_form_page.h"

#include "base/date_time.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/date_time_flow.h"
#include "features/collaboration/ui/common/people_picker.h"

namespace quorvia {
namespace {

constexpr qint64 kHour = 60 * 60;

QDateTime now() {
    return toLocalDateTime(Clock::current().now());
}

} // namespace

MeetingFormPage::MeetingFormPage(CollaborationRepository repository, ChatController& controller)
    : _repository(std::move(repository)),
      _controller(controller),
      _title(ui::textField({.label = u"会议主题"_s, .maxLength = 120})),
      _description(ui::textField({.label = u"会议说明"_s, .minLines = 3, .maxLines = 6, .maxLength = 2000})),
      _startAt(this, now().addSecs(kHour)),
      _endAt(this, _startAt().addSecs(kHour)) {
    if (!_ownUid().isEmpty()) {
        _participants = QStringList{_ownUid()};
    }
    setBackground(ui::color::kCanvas);
    setTitle(u"创建企业会议"_s);
    setActions({ui::textButton(u"保存"_s, [this] { _save(); }, {.enabled = [this] { return !_saving(); }})});
    setBody(
        ui::form(
            {
                _title,
                _description,
                ui::section({
                    ui::tile({.icon = "clock"_icon,
                              .title = u"开始时间"_s,
                              .value = [this] { return collaborationDisplayTime(_startAt()); },
                              .onTap = [this] { _pickTime(true); }}),
                    ui::tile({.icon = "clock-history"_icon,
                              .title = u"结束时间"_s,
                              .value = [this] { return collaborationDisplayTime(_endAt()); },
                              .onTap = [this] { _pickTime(false); }}),
                }),
                ui::dropDown<qint64>({.label = u"会前提醒"_s,
                                      .options = ui::Options<qint64>{{0, u"不提醒"_s},
                                                                     {5, u"提前5分钟"_s},
                                                                     {15, u"提前15分钟"_s},
                                                                     {30, u"提前30分钟"_s},
                                                                     {60, u"提前1小时"_s}},
                                      .value = _reminderMinutes,
                                      .onChanged = _reminderMinutes.setter()}),
                ui::section({ui::tile(
                    {.icon = "people"_icon,
                     .title = u"参会成员"_s,
                     .subtitle = [this] { return u"已选择 "_s + QString::number(_participants->size()) + u" 人"_s; },
                     .onTap = [this] { _pickParticipants(); }})}),
                ui::dropDown<std::optional<qint64>>({.label = u"关联待办任务（可选）"_s,
                                                     .options =
                                                         [this] {
                                                             ui::Options<std::optional<qint64>> options{
                                                                 {std::nullopt, u"不关联任务"_s}};
                                                             for (const EnterpriseTask& task : _tasks()) {
                                                                 options.push_back({task.id, task.title});
                                                             }
                                                             return options;
                                                         },
                                                     .value = _linkedTaskId,
                                                     .onChanged = _linkedTaskId.setter()}),
            }));
    _loadTasks();
}

QString MeetingFormPage::_ownUid() const {
    return _controller.currentUserId();
}

Task<> MeetingFormPage::_loadTasks() {
    try {
        _tasks = co_await _repository.tasks();
    } catch (const std::exception&) {
        // The choice then offers no task.
    }
}

Task<> MeetingFormPage::_pickTime(bool start) {
    const DayRange days = daysAroundNow(0, 3650);
    const std::optional<QDateTime> picked =
        co_await pickDateTime(this, {.initial = start ? _startAt() : _endAt(), .first = days.first, .last = days.last});
    if (!picked) {
        co_return;
    }
    if (!start) {
        _endAt = *picked; // A bad end is refused when saving.
        co_return;
    }
    _startAt = *picked;
    if (_endAt() <= *picked) {
        _endAt = picked->addSecs(kHour);
    }
}

Task<> MeetingFormPage::_pickParticipants() {
    // The contacts may not be loaded yet when the form opens.
    const QList<PersonChoice> contacts = co_await directoryPeople(this, &_controller);
    const std::optional<QStringList> chosen =
        co_await pickPeople(this, {.title = u"选择参会成员"_s, .people = contacts, .chosen = _participants()});
    if (!chosen) {
        co_return;
    }
    QStringList participants = *chosen;
    if (!_ownUid().isEmpty() && !participants.contains(_ownUid())) {
        participants.append(_ownUid());
    }
    _participants = participants;
}

Task<> MeetingFormPage::_save() {
    if (trim(_title->text()).isEmpty()) {
        ui::showMessage(this, u"请输入会议主题"_s);
        co_return;
    }
    if (_endAt() <= _startAt()) {
        ui::showMessage(this, u"结束时间必须晚于开始时间"_s);
        co_return;
    }
    MeetingDraft draft{.title = _title->text(),
                       .description = _description->text(),
                       .startAt = _startAt(),
                       .endAt = _endAt(),
                       .reminderMinutes = _reminderMinutes(),
                       .linkedTaskId = _linkedTaskId()};
    draft.participantUids.insertAll(_participants());
    const auto saving = _saving.raise();
    try {
        co_await _repository.createMeeting(draft);
        pop(true);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
