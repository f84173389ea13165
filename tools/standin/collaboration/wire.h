#pragma once

#include "standin/call.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>

namespace standin::collaboration {

/// Local time without a zone, as the service writes it. An invalid time is null.
[[nodiscard]] QJsonValue timeJson(const QDateTime& time);
/// The id 0 is null.
[[nodiscard]] QJsonValue idJson(Id id);

[[nodiscard]] QDateTime timeOf(const Call& call, const QString& name);
/// Invalid when the parameter is missing.
[[nodiscard]] QDateTime optionalTimeOf(const Call& call, const QString& name);
[[nodiscard]] int numberWithin(const Call& call, const QString& name, int lowest, int highest);

/// Whether any of the texts holds the keyword. The empty keyword is in every text.
[[nodiscard]] bool mentions(const QStringList& texts, const QString& keyword);

/// The page of the rows that the call asks for.
[[nodiscard]] Reply pageOf(const Call& call, const QJsonArray& rows);

} // namespace standin::collaboration
