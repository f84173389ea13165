#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The collaboration service's loosely typed values. No reader fails, and every time is in the local zone.
namespace quorvia {

/// Trimmed. Null and the text "null" are empty.
[[nodiscard]] QString collaborationText(const Json& value);
/// Besides a truth value, "1", "true" and "yes" in any case are true.
[[nodiscard]] bool collaborationBool(const Json& value);
/// A number is cut toward zero; a text must be a decimal or "0x" integer.
[[nodiscard]] qint64 collaborationInt(const Json& value, qint64 fallback = 0);
/// None unless the value's text is a decimal or "0x" integer.
[[nodiscard]] std::optional<qint64> collaborationNullableInt(const Json& value);
/// An empty object for anything but an object.
[[nodiscard]] Json collaborationMap(const Json& value);
/// The objects of a list, or the first rows found below an object's "list", "records", "rows", "items" or "data".
[[nodiscard]] QList<Json> collaborationRows(const Json& value);
[[nodiscard]] std::optional<QDateTime> collaborationDate(const Json& value);
/// For a time that a record must have: the epoch when it is unreadable.
[[nodiscard]] QDateTime collaborationDateOrEpoch(const Json& value);

/// One of the service's codes. A number that the enumeration does not name is kept, so that it can be sent back.
template <class Code>
[[nodiscard]] Code collaborationCode(const Json& value, Code fallback = {}) {
    return static_cast<Code>(collaborationInt(value, static_cast<qint64>(fallback)));
}

/// As it is sent: "2024-03-05 07:08:09".
[[nodiscard]] QString collaborationDateTimeText(const QDateTime& time);
/// As it is shown: "3月5日 07:08".
[[nodiscard]] QString collaborationDisplayTime(const QDateTime& time);
/// An amount of money as it is sent: "120.50".
[[nodiscard]] QString collaborationAmountText(double amount);

/// The nick of a row about a person, or a name made of the uid when it has none.
[[nodiscard]] QString collaborationNick(const Json& row, const QString& uid);

} // namespace quorvia
