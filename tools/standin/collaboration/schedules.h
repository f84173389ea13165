#pragma once

#include "standin/collaboration/appointment.h"
#include "standin/router.h"

#include <QJsonArray>

#include <map>

namespace standin::collaboration {

struct ScheduleRecord : Appointment {
    bool allDay = false;
    /// 0 for none, then daily, weekly and monthly.
    qint64 recurrence = 0;
    QDateTime recurrenceUntil;

    /// Whether nothing of it is left at that time.
    [[nodiscard]] bool isOverAt(const QDateTime& time) const;
};

/// A schedule is listed for its creator and its participants, and changed by its creator or a manager.
class Schedules {
public:
    Schedules(const Router::Scope& api, Office& office);

    std::map<Id, ScheduleRecord> records;

    [[nodiscard]] qsizetype upcomingCount(Id uid) const;
    [[nodiscard]] QJsonArray search(Id uid, const QString& keyword) const;

private:
    [[nodiscard]] Reply _list(const Call& call) const;
    Reply _create(const Call& call);
    Reply _update(const Call& call);
    Reply _cancel(const Call& call);

    ScheduleRecord& _named(const Call& call);
    ScheduleRecord& _editable(const Call& call);
    /// The earliest first.
    [[nodiscard]] QJsonArray _rows(Id uid, const std::function<bool(const ScheduleRecord&)>& wanted) const;

    Office& _office;
};

} // namespace standin::collaboration
