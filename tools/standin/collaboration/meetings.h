#pragma once

#include "standin/collaboration/appointment.h"
#include "standin/router.h"

#include <QJsonArray>

#include <map>

namespace standin::collaboration {

struct MeetingRecord : Appointment {
    QString minutes;

    /// The room's six digits.
    [[nodiscard]] QString number() const;
};

/// A meeting is seen by its organiser and those invited, and changed by its organiser alone.
class Meetings {
public:
    Meetings(const Router::Scope& api, Office& office);

    std::map<Id, MeetingRecord> records;

    [[nodiscard]] QJsonArray search(Id uid, const QString& keyword) const;

private:
    [[nodiscard]] Reply _list(const Call& call) const;
    Reply _create(const Call& call);
    Reply _cancel(const Call& call);
    Reply _writeMinutes(const Call& call);

    MeetingRecord& _named(const Call& call);
    MeetingRecord& _organized(const Call& call);
    /// The newest first.
    [[nodiscard]] QJsonArray _rows(Id uid, const std::function<bool(const MeetingRecord&)>& wanted) const;
    [[nodiscard]] int _status(const MeetingRecord& meeting) const;

    Office& _office;
};

} // namespace standin::collaboration
