#include "core/routing/route_selector.h"

#include "base/text.h"
#include "core/config/app_version.h"

#include <algorithm>
#include <tuple>

namespace quorvia {
namespace {

constexpr qint64 kFailureWindowMs = 5000;

bool lists(const std::vector<KivRouteEndpoint>& routes, const QString& routeId) {
    return std::ranges::find(routes, routeId, &KivRouteEndpoint::routeId) != routes.end();
}

} // namespace

void KivRouteSelector::configureClient(const QString& installationId) {
    _installationId = isBlank(installationId) ? kAnonymousInstallation.toString() : trim(installationId);
    _appVersion = kAppVersion.toString();
}

void KivRouteSelector::applyConfiguration(KivRouteConfiguration configuration, const QString& storedRouteId) {
    _configuration = std::move(configuration);
    const std::vector<KivRouteEndpoint> eligible = _orderedEligibleRoutes();
    if (eligible.empty()) {
        clearCurrentRoute();
    } else if (!_currentRouteId || !lists(eligible, *_currentRouteId)) {
        _currentRouteId = lists(eligible, storedRouteId) ? storedRouteId : eligible.front().routeId;
    }
}

std::optional<KivRouteEndpoint> KivRouteSelector::currentRoute() const {
    if (!_configuration || !_currentRouteId) {
        return std::nullopt;
    }
    const auto route = std::ranges::find(_configuration->routes, *_currentRouteId, &KivRouteEndpoint::routeId);
    return route == _configuration->routes.end() ? std::nullopt : std::optional(*route);
}

void KivRouteSelector::clearCurrentRoute() {
    _currentRouteId.reset();
}

bool KivRouteSelector::switchTo(const QString& routeId) {
    if (routeId == _currentRouteId || !lists(_orderedEligibleRoutes(), routeId)) {
        return false;
    }
    _currentRouteId = routeId;
    return true;
}

std::vector<KivRouteEndpoint> KivRouteSelector::candidates(qint64 nowMs, CoolingDown coolingDown) const {
    std::vector<KivRouteEndpoint> routes = _orderedEligibleRoutes();
    std::erase_if(routes, [&](const KivRouteEndpoint& route) {
        return route.routeId == _currentRouteId ||
               (coolingDown == CoolingDown::excluded && health(route.routeId).cooldownUntilMilliseconds > nowMs);
    });
    return routes;
}

void KivRouteSelector::recordSuccess(const QString& routeId, qint64 latencyMs, qint64 nowMs) {
    _health.insert(routeId, health(routeId).succeeded(latencyMs, nowMs));
}

bool KivRouteSelector::recordFailure(const QString& routeId, qint64 nowMs) {
    KivRouteHealth& record = _health[routeId];
    if (record.lastFailureAtMilliseconds > 0 && nowMs - record.lastFailureAtMilliseconds < kFailureWindowMs) {
        return false;
    }
    record = record.failed(nowMs);
    return record.consecutiveFailures >= KivRouteHealth::kFailureThreshold;
}

void KivRouteSelector::confirmFailure(const QString& routeId, qint64 nowMs) {
    _health.insert(routeId, health(routeId).confirmedFailed(nowMs));
}

std::vector<KivRouteEndpoint> KivRouteSelector::_orderedEligibleRoutes() const {
    std::vector<KivRouteEndpoint> routes = _configuration ? _configuration->routes : std::vector<KivRouteEndpoint>();
    std::erase_if(routes,
                  [this](const KivRouteEndpoint& route) { return !route.eligibleFor(_appVersion, _installationId); });
    std::ranges::sort(routes, [this](const KivRouteEndpoint& a, const KivRouteEndpoint& b) {
        // The weights change sides, as the higher one wins.
        return std::tuple(a.priority, health(a.routeId).ewmaLatencyMs, b.weight, a.routeId) <
               std::tuple(b.priority, health(b.routeId).ewmaLatencyMs, a.weight, b.routeId);
    });
    return routes;
}

} // namespace quorvia
