/*
 * Reduces the time formats that messages and conversations carry to one number for sorting. Date
 * texts go through the date parser, other values through the number reader, and what neither can
 * read ranks as 0.
 */
#include "features/chat/domain/time_rank.h"

#include "base/date_time.h"
#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <QtNumeric>

namespace quorvia {
namespace {

constexpr qsizetype kCompactDateLength = 8;
constexpr qsizetype kSecondsLength = 10;

qint64 wholeNumber(const QString& text) {
    if (const std::optional<qint64> integer = parseInteger(text)) {
        return *integer;
    }
    return truncateToInteger(parseDouble(text).value_or(0)).value_or(0);
}

} // namespace

qint64 timeRank(const Json& value) {
    const std::optional<QString> text = nullableText(value);
    if (!text) {
        return 0;
    }
    // Most times are epoch numbers, which are spared the date parser.
    if (!isAsciiDigits(*text) || text->size() == kCompactDateLength) {
        // Slashes become dashes for the parser: "2025/06/01" is read as "2025-06-01".
        if (const std::optional<IsoTime> date = parseIsoTime(QString(*text).replace(u'/', u'-'))) {
            return toEpochMilliseconds(date->instant);
        }
    }
    // "1700000000" has ten characters and is multiplied to 1'700'000'000'000; a thirteen-digit
    // number is kept as it is.
    const qint64 unit = text->size() == kSecondsLength ? 1000 : 1;
    qint64 milliseconds = 0;
    // A product too large for 64 bits ranks as unreadable instead of wrapping round.
    return qMulOverflow(wholeNumber(*text), unit, &milliseconds) ? 0 : milliseconds;
}

} // namespace quorvia
