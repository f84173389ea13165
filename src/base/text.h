#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvia {

using namespace Qt::StringLiterals;

/// Drops Unicode white space and U+FEFF at both ends.
[[nodiscard]] QString trim(const QString& text);
[[nodiscard]] bool isBlank(const QString& text);

/// Whether the text is one or more of the digits 0 to 9.
[[nodiscard]] bool isAsciiDigits(QStringView text);

/// Reads an optional sign and decimal digits that fit 64 bits. White space around them is allowed.
[[nodiscard]] std::optional<qint64> parseInteger(const QString& text);
/// Reads a finite number in the C locale's decimal or exponent form. White space around it is allowed.
[[nodiscard]] std::optional<double> parseDouble(const QString& text);
/// Cuts toward zero; none for a number that is not finite or does not fit.
[[nodiscard]] std::optional<qint64> truncateToInteger(double number);
/// The shortest text that reads back as the same number. A whole number keeps ".0".
[[nodiscard]] QString doubleText(double number);

/// Counts and cuts by what a reader sees as one character.
[[nodiscard]] qsizetype graphemeCount(const QString& text);
[[nodiscard]] QString leftGraphemes(const QString& text, qsizetype count);
/// The first code points of a text; a surrogate pair is never split.
[[nodiscard]] QString leftCodePoints(const QString& text, qsizetype count);

/// None for malformed UTF-8, which `QString::fromUtf8` would mend silently.
[[nodiscard]] std::optional<QString> decodeStrictUtf8(QByteArrayView bytes);

} // namespace quorvia
