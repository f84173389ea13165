#include "base/date_time.h"

#include "base/text.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvia {

using std::chrono::milliseconds;

qint64 toMilliseconds(Duration duration) {
    return std::chrono::floor<milliseconds>(duration).count();
}

qint64 toEpochMilliseconds(Instant instant) {
    return toMilliseconds(instant.time_since_epoch());
}

std::optional<Instant> fromEpochMilliseconds(qint64 count) {
    constexpr auto kFirst = std::chrono::sys_days(1y / 1 / 1).time_since_epoch();
    constexpr auto kEnd = std::chrono::sys_days(10000y / 1 / 1).time_since_epoch();
    const milliseconds sinceEpoch(count);
    return sinceEpoch >= kFirst && sinceEpoch < kEnd ? std::optional(Instant(sinceEpoch)) : std::nullopt;
}

Duration boundedSeconds(qint64 seconds) {
    return std::clamp<std::chrono::seconds>(std::chrono::seconds(seconds), 0s, std::chrono::years(1));
}

QDateTime toLocalDateTime(Instant instant) {
    return QDateTime::fromMSecsSinceEpoch(toEpochMilliseconds(instant));
}

Instant toInstant(const QDateTime& dateTime) {
    return Instant(milliseconds(dateTime.toMSecsSinceEpoch()));
}

std::optional<IsoTime> parseIsoTime(const QString& text) {
    static const QRegularExpression pattern(
        uR"(\A(?<year>\d{4})(?<dash>-?)(?<month>\d\d)\k<dash>(?<day>\d\d))"
        uR"((?:[T ](?<hour>\d\d)(?::?(?<minute>\d\d)(?::?(?<second>\d\d)(?:[.,](?<fraction>\d+))?)?)?)"
        uR"((?<zone> ?(?:[Zz]|(?<sign>[+-])(?<zoneHour>[01]\d|2[0-3])(?::?(?<zoneMinute>[0-5]\d))?))?)?\z)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto field = [&match](QStringView name) { return match.capturedView(name).toInt(); };
    const QDate date(field(u"year"), field(u"month"), field(u"day"));
    const QTime time(field(u"hour"), field(u"minute"), field(u"second"));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }

    const Duration fraction(match.captured(u"fraction").leftJustified(6, u'0', true).toInt());
    if (match.capturedView(u"zone").isEmpty()) {
        return IsoTime{toInstant(QDateTime(date, time)) + fraction, TimeZone::local};
    }
    const std::chrono::minutes offset(60 * field(u"zoneHour") + field(u"zoneMinute"));
    const bool west = match.capturedView(u"sign") == u"-";
    return IsoTime{toInstant(QDateTime(date, time, Qt::UTC)) + fraction + (west ? offset : -offset), TimeZone::utc};
}

QString toIsoText(Instant instant, TimeZone zone) {
    const bool utc = zone == TimeZone::utc;
    const QDateTime moment =
        QDateTime::fromMSecsSinceEpoch(toEpochMilliseconds(instant), utc ? Qt::UTC : Qt::LocalTime);
    QString text = moment.date().toString(Qt::ISODate) + u'T' + moment.time().toString(Qt::ISODateWithMs);
    if (const Duration rest = instant - std::chrono::floor<milliseconds>(instant); rest != 0us) {
        text += QString::number(rest.count()).rightJustified(3, u'0');
    }
    return utc ? text + u'Z' : text;
}

} // namespace quorvia
