#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "core/routing/route_models.h"

namespace quorvia {

class Clock;

struct KivRouteProbeResult {
    bool healthy = false;
    qint64 latencyMs = 0;
};

class KivHttpRouteProbe {
public:
    static constexpr Duration kTimeout = 4000ms;

    /// Asks the route's health address over a fresh connection. Never fails.
    static Task<KivRouteProbeResult> probe(KivRouteEndpoint route, Clock* clock);
};

} // namespace quorvia
