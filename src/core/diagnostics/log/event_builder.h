#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "core/diagnostics/log_event.h"

#include <QString>

namespace quorvia {

class TraceContext;

/// The event as it is logged, bounded and redacted, up to where the identity block follows.
[[nodiscard]] Json buildEvent(const QString& category, const QString& action, const LogEvent& event,
                              const TraceContext& context, Instant now);

/// The operating system's name and version.
[[nodiscard]] const QString& platformVersionText();

} // namespace quorvia
