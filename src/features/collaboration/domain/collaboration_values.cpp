/*
 * Turns the service's JSON values into text, numbers, flags, rows and local times, and writes
 * times and amounts back as text. Most readers go through collaborationText, so trimming and the
 * "null" rule are shared by flags, text integers and dates. Input that cannot be read ends as an
 * empty value, an empty optional or the caller's fallback.
 */
#include "features/collaboration/domain/collaboration_values.h"

#include "base/date_time.h"
#include "base/text.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <iterator>

namespace quorvia {
namespace {

// Base 16 alone would also take "ff", so the pattern insists on the prefix: "0x1F" gives 31, "1F"
// gives none. A number too large for qint64 gives none too.
std::optional<qint64> parseHexadecimal(const QString& text) {
    static const QRegularExpression kPattern(uR"(\A[+-]?0[xX][0-9a-fA-F]+\z)"_s);
    bool fits = false;
    const qint64 number = text.toLongLong(&fits, 16);
    return fits && kPattern.match(text).hasMatch() ? std::optional(number) : std::nullopt;
}

} // namespace

QString collaborationText(const Json& value) {
    const QString text = trim(value.textOr());
    return text == u"null" ? QString() : text;
}

bool collaborationBool(const Json& value) {
    const QString text = collaborationText(value).toLower();
    return text == u"1" || text == u"true" || text == u"yes";
}

qint64 collaborationInt(const Json& value, qint64 fallback) {
    // A JSON number 3.9 becomes 3, while text takes the stricter path.
    return (value.isDouble() ? truncateToInteger(*value.asNumber()) : collaborationNullableInt(value))
        .value_or(fallback);
}

std::optional<qint64> collaborationNullableInt(const Json& value) {
    const QString text = collaborationText(value);
    const std::optional<qint64> decimal = parseInteger(text);
    return decimal ? decimal : parseHexadecimal(text);
}

Json collaborationMap(const Json& value) {
    return value.isObject() ? value : Json::object();
}

QList<Json> collaborationRows(const Json& value) {
    static constexpr std::array<Key, 5> kRowKeys{"list", "records", "rows", "items", "data"};
    QList<Json> rows;
    if (!value.isObject()) {
        std::ranges::copy_if(value.items(), std::back_inserter(rows), &Json::isObject);
        return rows;
    }
    for (const Key key : kRowKeys) {
        // An empty result does not end the search. For {"data": {"list": [row]}} the first four
        // keys yield nothing, then "data" recurses and finds the row under "list".
        rows = collaborationRows(value[key]);
        if (!rows.isEmpty()) {
            break;
        }
    }
    return rows;
}

std::optional<QDateTime> collaborationDate(const Json& value) {
    const std::optional<IsoTime> time = parseIsoTime(collaborationText(value));
    return time ? std::optional(toLocalDateTime(time->instant)) : std::nullopt;
}

QDateTime collaborationDateOrEpoch(const Json& value) {
    return collaborationDate(value).value_or(toLocalDateTime(Instant()));
}

QString collaborationDateTimeText(const QDateTime& time) {
    // The C locale keeps the digits independent of the user's language settings. The year is not
    // padded.
    return QString::number(time.date().year()) + QLocale::c().toString(time, u"-MM-dd HH:mm:ss");
}

QString collaborationDisplayTime(const QDateTime& time) {
    return QLocale::c().toString(time, u"M月d日 HH:mm");
}

QString collaborationAmountText(double amount) {
    return QString::number(amount, 'f', 2);
}

QString collaborationNick(const Json& row, const QString& uid) {
    const QString nick = collaborationText(row.firstOf({"nick", "name"}));
    return nick.isEmpty() ? u"用户 "_s + uid : nick;
}

} // namespace quorvia
