/*
 * Shows shared schedules as a list of cards or as a month calendar with one day's entries, and
 * lets the user create, edit and cancel them or turn one into a task. The view, the past filter
 * and the selected day are states that _load reads to build its filter, so a handler sets them
 * first and loads afterwards. Both views read the loaded items, and _shown tells the day's entries
 * that a load has replaced them. A saved or cancelled schedule goes through _changed, which tells
 * the owner and loads again; a linked task only tells the owner.
 */
#include "features/collaboration/ui/schedules/shared_schedule_page.h"

#include "base/date_time.h"
#include "base/stable_sort.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/domain/schedule_recurrence.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/schedules/schedule_form_page.h"
#include "features/collaboration/ui/schedules/schedule_month_calendar.h"
#include "features/collaboration/ui/schedules/schedule_rules.h"
#include "features/collaboration/ui/tasks/task_form_page.h"

namespace quorvia {
namespace {

constexpr int kListWidth = 760;

QDateTime now() {
    return toLocalDateTime(Clock::current().now());
}

// Empty for values below 1, so callers can append it without a test of their own.
QString repeatSuffix(const EnterpriseSchedule& schedule) {
    return qToUnderlying(schedule.recurrenceType) >= 1 ? u" · "_s + scheduleRepeatLabel(schedule.recurrenceType)
                                                       : QString();
}

QWidget* dateBlock(const QDateTime& start, bool ended) {
    const QColor ink = ended ? ui::color::kSecondaryText : ui::color::kAccentText;
    return ui::sized(
        {.width = 52},
        ui::surface(ui::column({ui::label(QString::number(start.date().month()) + u"月"_s, ui::type::kCaption.in(ink),
                                          {.alignment = Qt::AlignHCenter}),
                                ui::label(QString::number(start.date().day()), ui::TextStyle{22, 700, ink},
                                          {.alignment = Qt::AlignHCenter})},
                               {.gap = 0}),
                    {.fill = ended ? ui::color::kFill : ui::color::kAccentSoft, .radius = 10, .padding = {4, 6}}));
}

} // namespace

SharedSchedulePage::SharedSchedulePage(CollaborationRepository repository, ChatController& controller, bool mayManage,
                                       std::function<void()> onChanged)
    : _repository(std::move(repository)),
      _controller(controller),
      _mayManage(mayManage),
      _onChanged(std::move(onChanged)),
      _selectedDay(this, now().date()) {
    setBackground(ui::color::kCanvas);
    setTitle(u"共享日程"_s);
    setActions({
        collaborationGuideButton(this, CollaborationModule::schedule),
        ui::iconButton([this] { return _monthView() ? "list-ul"_icon : "calendar3"_icon; },
                       [this] { return _monthView() ? u"切换列表视图"_s : u"切换月视图"_s; },
                       [this] { _switchView(); }),
        ui::menuButton("funnel"_icon, u"筛选"_s,
                       [this] {
                           return ui::MenuItems{
                               {.text = u"只看近期日程"_s,
                                .onChosen = [this] { _setIncludePast(false); },
                                .checked = !_includePast()},
                               {.text = u"包含历史日程"_s,
                                .onChosen = [this] { _setIncludePast(true); },
                                .checked = _includePast()},
                           };
                       }),
    });
    setFloatingButton(ui::floatingButton(u"新建日程"_s, [this] { _create(); }, {.icon = "calendar-plus"_icon}));
    setBody(_body());
    _load();
}

void SharedSchedulePage::opened() {
    showCollaborationGuideOnFirstVisit(this, CollaborationModule::schedule);
}

QDate SharedSchedulePage::_today() const {
    return now().date();
}

// A cancelled schedule is closed to managers too. The test for an empty creatorUid keeps a
// schedule without a known creator from matching a user id that is itself empty.
bool SharedSchedulePage::_mayChange(const EnterpriseSchedule& schedule) const {
    return !schedule.isCancelled() &&
           (_mayManage || (!schedule.creatorUid.isEmpty() && schedule.creatorUid == _controller.currentUserId()));
}

// The first case that holds is shown, so their order matters. Loading and failure take over the
// page just while there are no items, which leaves the present ones in view during a reload. The
// month view stands before the empty case, so that a month loaded without schedules still shows
// its calendar and arrows.
QWidget* SharedSchedulePage::_body() {
    const auto empty = [this] { return _schedules.items().isEmpty(); };
    const auto refresh = [this] { return _load(); };
    return ui::firstOf({
        {[this, empty] { return _schedules.loading() && empty(); }, ui::loadingView()},
        {[this, empty] { return _schedules.error() && empty(); },
         ui::scroll(ui::stateView({.icon = "cloud-slash"_icon,
                                   .title = u"日程加载失败"_s,
                                   .subtitle = [this] { return _schedules.error().value_or(QString()); },
                                   .actionLabel = u"重新加载"_s,
                                   .onAction = [this] { _load(); }}),
                    {.onRefresh = refresh})},
        {_monthView, ui::scroll(ui::widthCap(_monthBody(), kListWidth), {.onRefresh = refresh})},
        {empty, ui::scroll(ui::stateView({.icon = "calendar-event"_icon,
                                          .title = u"暂无共享日程"_s,
                                          .subtitle = u"新建日程后，参与成员都能在这里查看"_s}),
                           {.onRefresh = refresh})},
        {true, ui::scroll(ui::widthCap(_listBody(), kListWidth), {.onRefresh = refresh})},
    });
}

QWidget* SharedSchedulePage::_listBody() {
    // A card is kept while its schedule stays the same, so that a reload does not close its open menu.
    const auto cards = [this] {
        // One moment for the whole list, so that all cards are judged against the same time. ended
        // is part of the card's equality, so a schedule that has ended gets a new card when the
        // list is next worked out.
        const QDateTime moment = now();
        std::vector<ScheduleCard> cards;
        for (const EnterpriseSchedule& schedule : _schedules.items()) {
            cards.push_back({schedule, collaborationScheduleEnded(schedule, moment)});
        }
        return cards;
    };
    return ui::padded(
        {16, 12, 16, 88},
        ui::each(cards, [this](const ScheduleCard& card) { return _card(card); }, ui::column({}, {.gap = 10})));
}

// A tap on a day just sets _selectedDay, since the items were loaded for the whole month; a move
// to another month goes through _showMonth, which loads.
QWidget* SharedSchedulePage::_monthBody() {
    QWidget* calendar = ui::card(scheduleMonthCalendar({
        .selected = _selectedDay,
        .today = [this] { return _today(); },
        .countOn = [this](QDate day) { return int(collaborationScheduleOccurrenceCountOn(_schedules.items(), day)); },
        .onSelect = _selectedDay.setter(),
        .onMonth = [this](QDate first) { _showMonth(first); },
    }));
    // The counter makes a reload rebuild the entries even if the day stays the same, and spares
    // comparing the lists.
    const auto dayKey = [this] { return std::pair(_shown(), _selectedDay()); };
    QWidget* dayList = ui::rebuiltOn(dayKey, [this] {
        const QDate day = _selectedDay();
        QList<EnterpriseSchedule> occurring;
        for (const EnterpriseSchedule& schedule : _schedules.items()) {
            if (collaborationScheduleOccursOn(schedule, day)) {
                occurring.append(schedule);
            }
        }
        // Sorted by the start on this day, not the stored start, which for a repeating schedule
        // can lie on a far earlier date. Equal starts keep the order of the loaded list.
        stableSort(occurring, {}, [day](const EnterpriseSchedule& schedule) {
            return collaborationScheduleOccurrenceStart(schedule, day);
        });
        if (occurring.isEmpty()) {
            return ui::card(ui::label(u"当天暂无日程"_s, ui::type::kSecondary, {.alignment = Qt::AlignHCenter}));
        }
        ui::Items entries;
        for (const EnterpriseSchedule& schedule : occurring) {
            entries.push_back(_dayEntry(schedule, day));
        }
        return ui::column(entries, {.gap = 8});
    });
    return ui::column(
        {
            calendar,
            ui::label(
                [this] {
                    const QDate day = _selectedDay();
                    return QString::number(day.month()) + u"月"_s + QString::number(day.day()) + u"日的日程"_s;
                },
                ui::type::kHeading),
            dayList,
        },
        {.gap = 12, .padding = {16, 12, 16, 88}});
}

QWidget* SharedSchedulePage::_card(const ScheduleCard& card) {
    const EnterpriseSchedule& schedule = card.schedule;
    const bool ended = card.ended;
    const QString time = schedule.allDay ? scheduleDateText(schedule.startAt.date()) + u" 全天"_s
                                         : collaborationDisplayTime(schedule.startAt) + u" - "_s +
                                               collaborationDisplayTime(schedule.endAt);
    QString footer = u"创建人 "_s + (schedule.creatorNick.isEmpty() ? schedule.creatorUid : schedule.creatorNick);
    if (schedule.reminderMinutes >= 1) {
        footer += u" · 提前"_s + scheduleReminderText(schedule.reminderMinutes) + u"提醒"_s;
    }
    footer += repeatSuffix(schedule);

    ui::Items title{ui::label(schedule.title, ui::type::kHeading, {.lines = 1})};
    // A schedule can have ended and be cancelled as well, and then carries both tags.
    if (ended) {
        title.push_back(ui::tag(u"已结束"_s));
    }
    if (schedule.isCancelled()) {
        title.push_back(ui::tag(u"已取消"_s, ui::Tone::Danger));
    }
    title.push_back(ui::spacer());
    // The menu's function runs after this method has returned, so it takes a copy of the schedule
    // instead of the reference into the card.
    return ui::card(ui::row(
        {
            ui::aligned(ui::Align::Start, dateBlock(schedule.startAt, ended)),
            ui::expanded(ui::column(
                {
                    ui::row(title, {.gap = 6}),
                    ui::label(time, ui::type::kSecondary),
                    schedule.description.isEmpty() ? nullptr
                                                   : ui::label(schedule.description, ui::type::kBody, {.lines = 2}),
                    ui::caption(footer),
                },
                {.gap = 4})),
            // A cancelled schedule offers nothing.
            schedule.isCancelled()
                ? nullptr
                : ui::aligned(ui::Align::Start, ui::menuButton("three-dots-vertical"_icon, u"更多"_s,
                                                               [this, schedule] { return _menuOf(schedule); },
                                                               {.enabled = [this] { return !_changing(); }})),
        },
        {.gap = 12}));
}

// Making a task needs no right to change the schedule; editing and cancelling need _mayChange. For
// a cancelled schedule the menu is empty, as both tests fail.
ui::MenuItems SharedSchedulePage::_menuOf(const EnterpriseSchedule& schedule) {
    ui::MenuItems items;
    if (!schedule.isCancelled()) {
        items.push_back({.text = u"生成关联任务"_s, .icon = "list-check"_icon, .onChosen = [this, schedule] {
                             _createLinkedTask(schedule);
                         }});
    }
    if (_mayChange(schedule)) {
        items.push_back(
            {.text = u"编辑日程"_s, .icon = "pencil"_icon, .onChosen = [this, schedule] { _edit(schedule); }});
        items.push_back({.text = u"取消日程"_s,
                         .icon = "calendar-x"_icon,
                         .onChosen = [this, schedule] { _cancel(schedule); },
                         .danger = true});
    }
    return items;
}

// Shows the clock times of the occurrence on this day; the date is left out, as the heading names
// the day. The entry has no menu: editing and cancelling start from a card in the list view.
QWidget* SharedSchedulePage::_dayEntry(const EnterpriseSchedule& schedule, QDate day) {
    QString subtitle = schedule.allDay
                           ? u"全天"_s
                           : scheduleClockText(collaborationScheduleOccurrenceStart(schedule, day)) + u" - "_s +
                                 scheduleClockText(collaborationScheduleOccurrenceEnd(schedule, day));
    subtitle += repeatSuffix(schedule);
    if (schedule.isCancelled()) {
        subtitle += u" · 已取消"_s;
    }
    return ui::card(
        ui::tile({.leading = ui::icon(schedule.isCancelled() ? "calendar-x"_icon : "calendar-event"_icon, 22,
                                      schedule.isCancelled() ? ui::color::kSecondaryText : ui::color::kAccentText),
                  .title = schedule.title,
                  .subtitle = subtitle}),
        {.padding = {4, 0}});
}

Task<> SharedSchedulePage::_load() {
    ScheduleFilter filter{.includePast = _includePast()};
    if (_monthView()) {
        // The range runs from midnight on the first to midnight on the first of the next month: a
        // selected 2026-03-17 asks for 2026-03-01 00:00 to 2026-04-01 00:00. The list view sets no
        // range and is narrowed by includePast alone.
        const QDate first(_selectedDay().year(), _selectedDay().month(), 1);
        filter.rangeStart = QDateTime(first, QTime(0, 0));
        filter.rangeEnd = QDateTime(first.addMonths(1), QTime(0, 0));
    }
    // _shown rises just for a load that reports true; otherwise the day's entries stay as they
    // were built.
    if (co_await _schedules.load(_repository.schedules(filter))) {
        _shown = _shown() + 1;
    }
}

void SharedSchedulePage::_switchView() {
    _monthView = !_monthView();
    // A month can hold days gone by, whose schedules belong in the grid too. The setting stays on
    // after the return to the list.
    if (_monthView()) {
        _includePast = true;
    }
    _load();
}

void SharedSchedulePage::_setIncludePast(bool includePast) {
    _includePast = includePast;
    _load();
}

void SharedSchedulePage::_showMonth(QDate first) {
    _selectedDay = first;
    _load();
}

Task<> SharedSchedulePage::_create() {
    if (co_await ui::push<bool>(this, new ScheduleFormPage(_repository, _controller, {}), u"schedule_form"_s) == true) {
        co_await _changed();
    }
}

// The schedule comes by value, since the coroutine can outlive the menu call that started it; the
// same holds for _edit and _cancel.
Task<> SharedSchedulePage::_createLinkedTask(EnterpriseSchedule schedule) {
    std::optional<QDateTime> due;
    // A due date that has already passed is left out: for an end yesterday the form opens without
    // one. A repeating schedule counts by its stored end, not by its next occurrence.
    if (schedule.endAt > now()) {
        due = schedule.endAt;
    }
    auto* form =
        new TaskFormPage(_repository, _controller,
                         {.linkedScheduleId = schedule.id, .initialTitle = schedule.title, .initialDueAt = due});
    if (co_await ui::push<bool>(this, form, u"task_form"_s) == true) {
        // A task was added and no schedule edited, so the owner is told but this list is not
        // loaded again.
        if (_onChanged) {
            _onChanged();
        }
        ui::showMessage(this, u"已生成关联任务"_s);
    }
}

Task<> SharedSchedulePage::_edit(EnterpriseSchedule schedule) {
    QStringList participants;
    // The members are fetched before the form is made. If that fails the form stays closed,
    // because it would otherwise start without the people who already take part.
    try {
        participants = (co_await _repository.scheduleMemberUids(schedule.id)).toList();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
        co_return;
    }
    auto* form =
        new ScheduleFormPage(_repository, _controller, {.schedule = schedule, .initialParticipantUids = participants});
    if (co_await ui::push<bool>(this, form, u"schedule_form"_s) == true) {
        co_await _changed();
    }
}

Task<> SharedSchedulePage::_cancel(EnterpriseSchedule schedule) {
    // _changing is tested after the dialog, since another cancellation may have started while it
    // was open.
    if (!co_await ui::confirm(this, {.title = u"取消日程"_s,
                                     .text = u"确定取消“"_s + schedule.title + u"”吗？参与成员仍可看到取消记录。"_s,
                                     .confirm = u"确认取消"_s,
                                     .danger = true}) ||
        _changing()) {
        co_return;
    }
    // Held to the end of the coroutine, so the card menus stay disabled until the reload is done
    // too.
    const auto changing = _changing.raise();
    try {
        co_await _repository.cancelSchedule(schedule.id);
        co_await _changed();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

// Tells the owner before the reload starts, and returns the task of _load so that a caller can
// wait for the fresh list.
Task<> SharedSchedulePage::_changed() {
    if (_onChanged) {
        _onChanged();
    }
    return _load();
}

} // namespace quorvia
