/*
 * Keeps the schedules in one map by id and answers the endpoints that list, create, change and
 * cancel them. A request that names a record passes through _named, which checks the right to see
 * it, and a change goes on to _editable, which is stricter. The list, the upcoming count and the
 * search differ only in the predicate that they hand to _rows.
 */
#include "standin/collaboration/schedules.h"

#include "standin/collaboration/wire.h"

namespace standin::collaboration {
namespace {

// The allowed list limits who may be invited; _create and _update pass different ones and set the
// id themselves.
ScheduleRecord readSchedule(const Call& call, const QList<Id>& allowed) {
    ScheduleRecord schedule{Appointment::read(call, allowed)};
    schedule.allDay = numberWithin(call, "allDay", 0, 1) == 1;
    schedule.recurrence = call.number("recurrenceType");
    schedule.recurrenceUntil = optionalTimeOf(call, "recurrenceUntil");
    return schedule;
}

} // namespace

// A single schedule that ends exactly at the given time is not over yet.
bool ScheduleRecord::isOverAt(const QDateTime& time) const {
    if (recurrence == 0) {
        return endAt < time;
    }
    // Without a last day a recurrence never ends. The last day counts in full: one given as
    // midnight on the 10th still runs until the end of the 10th.
    return recurrenceUntil.isValid() && recurrenceUntil.date().endOfDay() < time;
}

Schedules::Schedules(const Router::Scope& api, Office& office) : _office(office) {
    api.get("/collaboration/scheduleList.tio_x", this, &Schedules::_list);
    api.post("/collaboration/scheduleCreate.tio_x", this, &Schedules::_create);
    api.post("/collaboration/scheduleUpdate.tio_x", this, &Schedules::_update);
    api.post("/collaboration/scheduleCancel.tio_x", this, &Schedules::_cancel);
    api.get("/collaboration/scheduleMembers.tio_x",
            [this](const Call& call) { return _office.memberList(_named(call).participants); });
}

// Cancelled schedules are left out here, though _list still shows them with status 1. A recurring
// schedule counts once.
qsizetype Schedules::upcomingCount(Id uid) const {
    const auto upcoming = [this](const ScheduleRecord& schedule) {
        return !schedule.cancelled && !schedule.isOverAt(_office.now());
    };
    return _rows(uid, upcoming).size();
}

QJsonArray Schedules::search(Id uid, const QString& keyword) const {
    return _rows(
        uid, [&](const ScheduleRecord& schedule) { return mentions({schedule.title, schedule.description}, keyword); });
}

Reply Schedules::_list(const Call& call) const {
    const bool includePast = numberWithin(call, "includePast", 0, 1) == 1;
    const QDateTime from = optionalTimeOf(call, "rangeStart");
    const QDateTime to = optionalTimeOf(call, "rangeEnd");
    // Both bounds are inclusive and either may be missing. For a range from 10:00 to 12:00, a
    // single schedule from 9:00 to 10:00 matches, and so does one that starts at 12:00. A
    // recurring one is judged by its first start and its last day, not by single occurrences.
    const auto wanted = [&](const ScheduleRecord& schedule) {
        return (includePast || !schedule.isOverAt(_office.now())) && (!from.isValid() || !schedule.isOverAt(from)) &&
               (!to.isValid() || schedule.startAt <= to);
    };
    return pageOf(call, _rows(call.userId(), wanted));
}

Reply Schedules::_create(const Call& call) {
    ScheduleRecord schedule = readSchedule(call, _office.friendsOf(call.userId()));
    schedule.id = _office.nextId();
    _office.notify(call.user(), schedule.participants, "日程邀请", "邀请你参加「" + schedule.title + "」");
    records[schedule.id] = schedule;
    return Reply::ok(QJsonObject{{"id", schedule.id}});
}

Reply Schedules::_update(const Call& call) {
    ScheduleRecord& schedule = _editable(call);
    // The present participants stay allowed, since a manager who edits may not be a friend of
    // those whom the creator invited.
    ScheduleRecord changed = readSchedule(call, _office.friendsOf(call.userId()) + schedule.participants);
    changed.id = schedule.id;
    // The editor may be a manager, so the creator must be carried over before the whole record is
    // replaced.
    changed.owner = schedule.owner;
    schedule = changed;
    // Comes after the assignment, so the notice has the new title and goes to the new
    // participants.
    _office.notify(call.user(), schedule.participants, "日程变更", "修改了日程「" + schedule.title + "」");
    return Reply::ok();
}

Reply Schedules::_cancel(const Call& call) {
    ScheduleRecord& schedule = _editable(call);
    schedule.cancelled = true;
    _office.notify(call.user(), schedule.participants, "日程取消", "取消了日程「" + schedule.title + "」");
    return Reply::ok();
}

ScheduleRecord& Schedules::_named(const Call& call) {
    const auto found = records.find(call.number("id"));
    // A missing record and a hidden one get the same answer. The check must leave the method when
    // it fails, because the iterator is dereferenced next.
    require(found != records.end() &&
                (found->second.involves(call.userId()) || _office.manages(call.user(), found->second.owner)),
            "日程不存在或无权查看");
    return found->second;
}

ScheduleRecord& Schedules::_editable(const Call& call) {
    ScheduleRecord& schedule = _named(call);
    require(schedule.owner == call.userId() || _office.manages(call.user(), schedule.owner),
            "只有创建人或管理员可以修改日程");
    require(!schedule.cancelled, "日程已取消");
    return schedule;
}

QJsonArray Schedules::_rows(Id uid, const std::function<bool(const ScheduleRecord&)>& wanted) const {
    // Several schedules may share a start, hence the multimap; those keep the order of their ids.
    // The pointers lead into records, which must not change before the rows are built.
    std::multimap<QDateTime, const ScheduleRecord*> byStart;
    for (const auto& [id, schedule] : records) {
        // Managers get no rows for schedules that they are not involved in, although _named lets
        // them open one by id.
        if (schedule.involves(uid) && wanted(schedule)) {
            byStart.emplace(schedule.startAt, &schedule);
        }
    }
    QJsonArray rows;
    for (const auto& [start, schedule] : byStart) {
        rows.append(schedule->row({
            {"creator_uid", schedule->owner},
            {"creator_nick", _office.nick(schedule->owner)},
            {"all_day", schedule->allDay ? 1 : 0},
            {"recurrence_type", schedule->recurrence},
            {"recurrence_until", timeJson(schedule->recurrenceUntil)},
            {"status", schedule->cancelled ? 1 : 0},
        }));
    }
    return rows;
}

} // namespace standin::collaboration
