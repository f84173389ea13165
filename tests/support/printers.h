#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QString>

#include <ostream>

/// Lets GoogleTest show these values as text.

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace quorvia {

inline void PrintTo(const Json& value, std::ostream* out) {
    *out << value.encode().toStdString();
}

namespace testing {

/// A value from a JSON literal: `json(R"({"uid": 1})")`.
inline Json json(const char* literal) {
    return Json::parse(QByteArray(literal)).value();
}

} // namespace testing
} // namespace quorvia
