/*
 * Trims, parses, formats and cuts Qt strings with functions that keep no state. The parsers trim
 * first and answer with an empty optional on bad input, so a caller can tell it from a zero.
 * Cutting works in UTF-16 units, with boundaries found by grapheme or by code point.
 */
#include "base/text.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quorvia {
namespace {

bool isTrimmed(QChar unit) {
    return unit.isSpace() || unit == QChar::ByteOrderMark;
}

} // namespace

QString trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && isTrimmed(text[end - 1])) {
        --end;
    }
    return end - begin == text.size() ? text : text.sliced(begin, end - begin);
}

bool isBlank(const QString& text) {
    return std::ranges::all_of(text, isTrimmed);
}

bool isAsciiDigits(QStringView text) {
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar unit) { return unit >= u'0' && unit <= u'9'; });
}

std::optional<qint64> parseInteger(const QString& text) {
    const QString number = trim(text);
    const bool hasSign = number.startsWith(u'-') || number.startsWith(u'+');
    // A lone sign such as "+" leaves an empty view and is refused. Checking first lets only ASCII
    // digits reach toLongLong.
    if (!isAsciiDigits(QStringView(number).sliced(hasSign ? 1 : 0))) {
        return std::nullopt;
    }
    bool fits = false;
    const qint64 value = number.toLongLong(&fits);
    return fits ? std::optional(value) : std::nullopt;
}

std::optional<double> parseDouble(const QString& text) {
    bool readable = false;
    const double value = trim(text).toDouble(&readable);
    return readable && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<qint64> truncateToInteger(double number) {
    constexpr double kLimit = 0x1p63;
    // 2^63 is exact as a double while the largest qint64, 2^63 - 1, is not, so the upper bound is
    // exclusive. NaN fails both comparisons.
    return number >= -kLimit && number < kLimit ? std::optional(static_cast<qint64>(number)) : std::nullopt;
}

QString doubleText(double number) {
    const double size = std::abs(number);
    // Zero lies below 1e-6 and needs its own case. 5 gives "5.0", 1e21 gives "1e+21".
    const bool plain = size == 0 || (size >= 1e-6 && size < 1e21);
    const QString text = QString::number(number, plain ? 'f' : 'e', QLocale::FloatingPointShortest);
    return plain && !text.contains(u'.') ? text + u".0"_s : text;
}

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

QString leftGraphemes(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (; count > 0; --count) {
        // The finder answers -1 past the end: the text has fewer graphemes than asked for.
        if (finder.toNextBoundary() < 0) {
            return text;
        }
    }
    return text.left(finder.position());
}

QString leftCodePoints(const QString& text, qsizetype count) {
    qsizetype end = 0;
    for (; count > 0 && end < text.size(); --count) {
        // A lone surrogate counts as one code point.
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes) {
    return bytes.isValidUtf8() ? std::optional(QString::fromUtf8(bytes)) : std::nullopt;
}

} // namespace quorvia
