#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "core/routing/route_models.h"

#include <optional>
#include <vector>

namespace quorvia {

class Clock;

struct KivRouteProbeResult {
    KivRouteEndpoint route;
    bool healthy = false;
    qint64 latencyMs = 0;
};

class KivHttpRouteProbe {
public:
    static constexpr Duration kTimeout = 4s;

    /// Asks the route's health address over a fresh connection. Never fails.
    static Task<KivRouteProbeResult> probe(KivRouteEndpoint route, Clock* clock);

    /// Probes side by side and answers in the routes' order, without those that missed the deadline.
    static Task<std::vector<KivRouteProbeResult>> probeAll(std::vector<KivRouteEndpoint> routes, Clock* clock,
                                                           std::optional<Duration> deadline = std::nullopt);
};

/// Of the healthy results the preferred route's, else the one of the lowest priority number, then the fastest.
[[nodiscard]] std::optional<KivRouteProbeResult> bestHealthyOf(std::vector<KivRouteProbeResult> results,
                                                               const std::optional<QString>& preferredRouteId = {});

} // namespace quorvia
