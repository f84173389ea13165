#pragma once

#include "base/date_time.h"

#include <QString>

#include <optional>

namespace quorvia {

/// Where the user is and what they did last: what every event carries unless its caller says otherwise.
class TraceContext {
public:
    static constexpr qsizetype kMaxPageLength = 100;

    /// Makes a new trace the active one and answers its id.
    QString beginTrace(const QString& action, Instant now);
    void endTrace() { _traceId.reset(); }
    [[nodiscard]] std::optional<QString> activeTraceId(Instant now) const;

    /// Answers the page that was left, or none when the name is blank or already current.
    std::optional<QString> enterPage(const QString& name);
    [[nodiscard]] const QString& page() const { return _page; }

private:
    QString _page = QStringLiteral("startup");
    std::optional<QString> _traceId;
    Instant _traceExpiry;
};

/// A decimal hash that is the same in every process.
[[nodiscard]] QString hashCodeOf(const QString& text);

} // namespace quorvia
