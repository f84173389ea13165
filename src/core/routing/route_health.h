#pragma once

#include "base/json.h"

#include <QString>

namespace quorvia {

/// What is known of one route's API calls. Times are milliseconds since the epoch, and 0 means never.
struct KivRouteHealth {
    /// Counted failures that confirm a route's failure.
    static constexpr int kFailureThreshold = 3;

    int consecutiveFailures = 0;
    double ewmaLatencyMs = 0.0; ///< Smoothed; 0 when not measured.
    qint64 lastSuccessAtMilliseconds = 0;
    qint64 lastFailureAtMilliseconds = 0;
    qint64 cooldownUntilMilliseconds = 0;

    /// A latency of 0 clears failures and cooldown without moving the average.
    [[nodiscard]] KivRouteHealth succeeded(qint64 latencyMs, qint64 nowMs) const;
    [[nodiscard]] KivRouteHealth failed(qint64 nowMs) const;
    [[nodiscard]] KivRouteHealth confirmedFailed(qint64 nowMs) const;

    [[nodiscard]] Json toJson() const;
};

/// Counts the WebSocket failures of one route at a time.
class FailureGate {
public:
    /// True when the failure is confirmed: the second one that counts. One within 2 s of the last does not count.
    bool record(const QString& routeId, qint64 nowMs);
    void reset(const QString& routeId);

    [[nodiscard]] int count() const { return _count; }

private:
    QString _routeId;
    int _count = 0;
    qint64 _lastFailureAtMilliseconds = 0;
};

} // namespace quorvia
