#include "core/routing/route_health.h"

#include <cmath>

namespace quorvia {
namespace {

constexpr qint64 kCooldownMs = 300'000;
constexpr double kSampleWeight = 0.3;

constexpr int kWebSocketFailureThreshold = 2;
constexpr qint64 kWebSocketFailureWindowMs = 2000;

} // namespace

KivRouteHealth KivRouteHealth::succeeded(qint64 latencyMs, qint64 nowMs) const {
    const double sample = latencyMs > 0 ? static_cast<double>(latencyMs) : ewmaLatencyMs;
    return {.ewmaLatencyMs = ewmaLatencyMs > 0 ? std::lerp(ewmaLatencyMs, sample, kSampleWeight) : sample,
            .lastSuccessAtMilliseconds = nowMs,
            .lastFailureAtMilliseconds = lastFailureAtMilliseconds};
}

KivRouteHealth KivRouteHealth::failed(qint64 nowMs) const {
    KivRouteHealth next = *this;
    next.lastFailureAtMilliseconds = nowMs;
    if (++next.consecutiveFailures >= kFailureThreshold) {
        next.cooldownUntilMilliseconds = nowMs + kCooldownMs;
    }
    return next;
}

KivRouteHealth KivRouteHealth::confirmedFailed(qint64 nowMs) const {
    KivRouteHealth next = *this;
    next.consecutiveFailures = kFailureThreshold - 1;
    return next.failed(nowMs);
}

Json KivRouteHealth::toJson() const {
    return Json::object({
        {"consecutiveFailures", consecutiveFailures},
        {"ewmaLatencyMs", ewmaLatencyMs},
        {"lastSuccessAtMilliseconds", lastSuccessAtMilliseconds},
        {"lastFailureAtMilliseconds", lastFailureAtMilliseconds},
        {"cooldownUntilMilliseconds", cooldownUntilMilliseconds},
    });
}

bool FailureGate::record(const QString& routeId, qint64 nowMs) {
    if (routeId != _routeId) {
        reset(routeId);
    }
    if (_lastFailureAtMilliseconds > 0 && nowMs - _lastFailureAtMilliseconds < kWebSocketFailureWindowMs) {
        return false;
    }
    _lastFailureAtMilliseconds = nowMs;
    return ++_count >= kWebSocketFailureThreshold;
}

void FailureGate::reset(const QString& routeId) {
    _routeId = routeId;
    _count = 0;
    _lastFailureAtMilliseconds = 0;
}

} // namespace quorvia
