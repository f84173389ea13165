#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace quorvia {

/// What a caller says about an event beside its category and action.
struct LogEvent {
    QString result = QStringLiteral("info");
    QString message;
    QString chatlinkid;
    std::optional<QString> traceId; ///< None takes the active trace.
    std::optional<QString> page;    ///< None takes the current page.
    QString targetType;
    QString targetId;
    /// Secrets and message texts go under a key that holds "password", "token", "cookie", "content" or "text",
    /// whose value is redacted, or nowhere.
    Json details;
};

struct ActionStart {
    QString targetId;
    QString input = QStringLiteral("tap");
    std::optional<QString> page;
    Json stateBefore;
    Json details;
};

struct ActionFinish {
    QString result = QStringLiteral("success");
    QString message;
    Json stateAfter;
    Json details;
};

} // namespace quorvia
