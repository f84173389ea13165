#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

/// How the schedule screens word times, without a widget.
namespace quorvia {

/// "1天", "2小时", "90分钟": whole days, else whole hours from an hour on, else minutes.
[[nodiscard]] QString scheduleReminderText(qint64 minutes);

/// "2026-3-5", without leading zeros.
[[nodiscard]] QString scheduleDateText(QDate day);

/// "07:05".
[[nodiscard]] QString scheduleClockText(const QDateTime& time);

/// The start of the next full hour, which is the next day's midnight from 23:00 on.
[[nodiscard]] QDateTime scheduleNextFullHour(const QDateTime& now);

} // namespace quorvia
