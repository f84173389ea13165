#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvia {

using namespace std::chrono_literals;

using Duration = std::chrono::microseconds;
/// A moment of wall-clock time.
using Instant = std::chrono::sys_time<Duration>;

[[nodiscard]] qint64 toMilliseconds(Duration duration);
[[nodiscard]] qint64 toEpochMilliseconds(Instant instant);
/// None outside the years 1 to 9999.
[[nodiscard]] std::optional<Instant> fromEpochMilliseconds(qint64 milliseconds);
/// For a number that a server gave: negative ones are 0, and huge ones are cut to a year so that no sum overflows.
[[nodiscard]] Duration boundedSeconds(qint64 seconds);

/// In the local zone, for calendar work; drops the microseconds.
[[nodiscard]] QDateTime toLocalDateTime(Instant instant);
[[nodiscard]] Instant toInstant(const QDateTime& dateTime);

enum class TimeZone { local, utc };

struct IsoTime {
    Instant instant;
    /// `utc` when the text named any zone.
    TimeZone zone = TimeZone::local;

    friend bool operator==(const IsoTime&, const IsoTime&) = default;
};

/// Reads an ISO-8601 date or date-time, extended or compact, with "T" or a space before the time.
/// Without a zone it is local time. A field out of range makes it unreadable.
[[nodiscard]] std::optional<IsoTime> parseIsoTime(const QString& text);

/// Three fractional digits, six when there are microseconds. UTC ends in "Z"; local time has no suffix.
[[nodiscard]] QString toIsoText(Instant instant, TimeZone zone);

} // namespace quorvia
