#include "core/network/api/retry_after.h"

#include "base/text.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace quorvia {
namespace {

constexpr qint64 kDefaultSeconds = 5;
constexpr qint64 kShortestSeconds = 1;
constexpr qint64 kLongestSeconds = 120;

/// Reads "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994".
std::optional<Instant> parseHttpDate(const QString& text) {
    static const QRegularExpression forms[] = {
        QRegularExpression(uR"(^\w+, (?<day>\d\d?)[ -](?<month>\w+)[ -](?<year>\d{4}|\d\d) (?<time>\S+) GMT\z)"_s),
        QRegularExpression(uR"(^\w+ (?<month>\w+) +(?<day>\d\d?) (?<time>\S+) (?<year>\d{4})\z)"_s),
    };
    for (const QRegularExpression& form : forms) {
        const QRegularExpressionMatch match = form.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        int year = match.captured(u"year").toInt();
        if (year < 100) {
            year += year < 70 ? 2000 : 1900;
        }
        const int month = QLocale::c().toDate(match.captured(u"month"), u"MMM"_s).month();
        const QDate date(year, month, match.captured(u"day").toInt());
        const QTime time = QTime::fromString(match.captured(u"time"), u"HH:mm:ss");
        if (date.isValid() && time.isValid()) {
            return toInstant(QDateTime(date, time, Qt::UTC));
        }
    }
    return std::nullopt;
}

} // namespace

Duration retryAfterDuration(const HttpHeaders& headers, Instant now) {
    const QString value = trim(headers.value(u"Retry-After").value_or(QString()));
    qint64 seconds = parseInteger(value).value_or(kDefaultSeconds);
    if (const std::optional<Instant> date = parseHttpDate(value)) {
        seconds = std::chrono::duration_cast<std::chrono::seconds>(*date - now).count();
    }
    return std::chrono::seconds(std::clamp(seconds, kShortestSeconds, kLongestSeconds));
}

} // namespace quorvia
