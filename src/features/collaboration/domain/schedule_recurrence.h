#pragma once

#include "features/collaboration/domain/enterprise_schedule.h"

#include <QDate>
#include <QDateTime>
#include <QList>

/// When a schedule occurs, by days of the local calendar.
namespace quorvia {

/// A single schedule occurs on every day from its start to its end, a repeating one on the days on which an
/// occurrence starts. A monthly one skips the months that lack its day.
[[nodiscard]] bool collaborationScheduleOccursOn(const EnterpriseSchedule& schedule, QDate day);

/// A single schedule's own start whatever the day; otherwise its time of day on that day, to the second.
[[nodiscard]] QDateTime collaborationScheduleOccurrenceStart(const EnterpriseSchedule& schedule, QDate day);
[[nodiscard]] QDateTime collaborationScheduleOccurrenceEnd(const EnterpriseSchedule& schedule, QDate day);

/// Whether its last occurrence has ended by that moment: never for a repeating one without a repeat end.
[[nodiscard]] bool collaborationScheduleEnded(const EnterpriseSchedule& schedule, const QDateTime& moment);

/// Cancelled schedules count too.
[[nodiscard]] qsizetype collaborationScheduleOccurrenceCountOn(const QList<EnterpriseSchedule>& schedules, QDate day);

} // namespace quorvia
