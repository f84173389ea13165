#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvia {

/// A schedule with any other code occurs on no day.
enum class ScheduleRepeat : qint64 { none = 0, daily = 1, weekly = 2, monthly = 3 };
/// Any other code is an active schedule too.
enum class ScheduleStatus : qint64 { active = 0, cancelled = 1 };

[[nodiscard]] QString scheduleRepeatLabel(ScheduleRepeat code);

struct EnterpriseSchedule {
    qint64 id = 0;
    QString title;
    QString description;
    QString creatorUid;
    QString creatorNick;
    QDateTime startAt;
    QDateTime endAt;
    bool allDay = false;
    qint64 reminderMinutes = 0; ///< Before the start; 0 for no reminder.
    ScheduleRepeat recurrenceType = ScheduleRepeat::none;
    std::optional<QDateTime> recurrenceUntil; ///< The whole of that day still counts.
    std::optional<qint64> linkedTaskId;
    ScheduleStatus status = ScheduleStatus::active;

    [[nodiscard]] static EnterpriseSchedule fromJson(const Json& row);

    [[nodiscard]] bool isCancelled() const { return status == ScheduleStatus::cancelled; }

    friend bool operator==(const EnterpriseSchedule&, const EnterpriseSchedule&) = default;
};

} // namespace quorvia
