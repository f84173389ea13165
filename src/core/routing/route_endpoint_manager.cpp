#include "core/routing/route_endpoint_manager.h"

#include "base/clock.h"
#include "base/json.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "core/network/network_error.h"
#include "core/network/transport_url.h"
#include "core/routing/route_probe.h"
#include "core/storage/session_store.h"

#include <algorithm>

namespace quorvia {
namespace {

using Details = std::initializer_list<Json::Entry>;
using CoolingDown = KivRouteSelector::CoolingDown;

const QString kActiveIdKey = u"kiv.route.activeId.v2"_s;
const QString kConfigurationKey = u"kiv.route.config.v2"_s;
const QString kInfo = u"info"_s;
const QString kSuccess = u"success"_s;
const QString kError = u"error"_s;

constexpr std::size_t kMaxProbes = 3;
constexpr qint64 kDegradedLatencyMs = 3000;

void logRoute(const QString& action, const QString& result, Details details) {
    KivOperationLog::record(u"route"_s, action, {.result = result, .details = Json::object(details)});
}

Task<> recordMilestone(const QString& action, const QString& result, Details details) {
    return KivLocalDiagnostics::record(action, {.result = result, .details = Json::object(details)});
}

/// The preferences' copy of a route only names the one to try first at the next start, so a disk that takes no writes
/// must not keep a route from taking effect.
Task<> writeBestEffort(std::vector<Task<>> writes) {
    try {
        co_await whenAll(std::move(writes));
    } catch (const UnwritableDataFolderException& failure) {
        KivOperationLog::record(
            u"performance"_s, u"local_cache_write_failed"_s,
            {.result = kError, .message = failureTypeName(failure), .details = Json::object({{"cacheKind", "route"}})});
    }
}

std::vector<KivRouteEndpoint> firstToProbe(std::vector<KivRouteEndpoint> routes) {
    routes.resize(std::min(routes.size(), kMaxProbes));
    return routes;
}

bool isSameServer(const QUrl& a, const QUrl& b) {
    return a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

KivRouteConfiguration matchingOrAppendedFallback(KivRouteConfiguration configuration,
                                                 const KivRouteEndpoint& fallback) {
    const auto standsForFallback = [&fallback](const KivRouteEndpoint& route) {
        return isSameServer(QUrl(route.apiUrl), QUrl(fallback.apiUrl));
    };
    if (!fallback.apiUrl.isEmpty() && configuration.protocolVersion <= 1 &&
        std::ranges::none_of(configuration.routes, standsForFallback)) {
        configuration.routes.push_back(fallback);
        configuration.requiresDedicatedSnapshot = false;
    }
    return configuration;
}

QString signatureOf(const KivRouteEndpoint& route) {
    return Json::object({{"id", route.routeId},
                         {"apiUrl", route.apiUrl},
                         {"resourceUrl", route.resourceUrl},
                         {"wsUrl", route.wsUrl}})
        .encode();
}

} // namespace

KivRouteEndpointManager::KivRouteEndpointManager(std::shared_ptr<ApiClient> apiClient,
                                                 std::shared_ptr<SessionStore> store)
    : _apiClient(std::move(apiClient)), _store(std::move(store)) {}

Task<> KivRouteEndpointManager::applyConfigurationWithInitialProbe(KivRouteConfiguration configuration,
                                                                   KivRouteEndpoint fallbackRoute) {
    if (configuration.isExplicitlyPaused()) {
        co_return co_await applyConfiguration(std::move(configuration));
    }
    const int sequence = ++_applySequence;
    configuration = matchingOrAppendedFallback(std::move(configuration), fallbackRoute);
    const std::optional<QString> storedRouteId = co_await _store->readString(kActiveIdKey);
    if (!co_await _configureSelector(configuration, storedRouteId.value_or(QString()), sequence)) {
        co_return;
    }
    const std::vector<KivRouteProbeResult> results = co_await _probeInitialCandidates();
    if (sequence != _applySequence) {
        co_return;
    }
    for (const auto& [route, healthy, latencyMs] : results) {
        co_await recordMilestone(u"route_initial_probe_finished"_s, healthy ? kSuccess : kError,
                                 {{"routeId", route.routeId}, {"latencyMs", latencyMs}});
    }
    // A newer apply may have stored its configuration while the milestones were written.
    if (sequence == _applySequence) {
        co_await writeBestEffort({_store->writeString(kConfigurationKey, configuration.encode())});
    }
    if (sequence == _applySequence) {
        co_await _concludeInitialProbe(bestHealthyOf(results, storedRouteId));
    }
}

Task<> KivRouteEndpointManager::applyConfiguration(KivRouteConfiguration configuration) {
    const int sequence = ++_applySequence;
    if (const auto& held = _selector.configuration(); held && held->enterpriseId == configuration.enterpriseId &&
                                                      configuration.version > 0 &&
                                                      configuration.version < held->version) {
        logRoute(u"stale_config_ignored"_s, kInfo,
                 {{"currentVersion", held->version}, {"receivedVersion", configuration.version}});
        co_return;
    }
    const std::optional<QString> storedRouteId = co_await _store->readString(kActiveIdKey);
    if (!co_await _configureSelector(configuration, storedRouteId.value_or(QString()), sequence)) {
        co_return;
    }
    co_await writeBestEffort({_store->writeString(kConfigurationKey, configuration.encode())});
    if (sequence == _applySequence) {
        co_await _activateCurrent(u"config"_s);
    }
}

void KivRouteEndpointManager::addActivationListener(const QObject* owner, ActivationListener listener) {
    std::erase_if(_activationListeners,
                  [owner](const Listener& entry) { return !entry.owner || entry.owner == owner; });
    _activationListeners.push_back({owner, std::move(listener)});
}

void KivRouteEndpointManager::removeActivationListener(const QObject* owner) {
    std::erase_if(_activationListeners, [owner](const Listener& entry) { return entry.owner == owner; });
}

void KivRouteEndpointManager::setCallActiveCheck(std::function<bool()> check) {
    _callActiveCheck = std::move(check);
}

Task<> KivRouteEndpointManager::onApiResponse(QUrl uri, int statusCode, qint64 latencyMs) {
    const std::optional<KivRouteEndpoint> route = _activeRouteServing(uri);
    if (route && statusCode >= 200 && statusCode < 500) {
        if (latencyMs >= kDegradedLatencyMs) {
            logRoute(u"api_degraded_but_sticky"_s, kInfo,
                     {{"routeId", route->routeId}, {"latencyMs", latencyMs}, {"generation", _generation}});
        }
        markTransportSuccess(latencyMs);
    } else if (route && statusCode >= 502 && statusCode <= 504) {
        co_await markTransportFailure(u"http_%1"_s.arg(statusCode));
    }
}

Task<> KivRouteEndpointManager::onApiException(QUrl uri, QString reason) {
    if (_activeRouteServing(uri)) {
        co_await markTransportFailure(std::move(reason));
    }
}

void KivRouteEndpointManager::markTransportSuccess(qint64 latencyMs) {
    if (const std::optional<KivRouteEndpoint> route = activeRoute()) {
        _selector.recordSuccess(route->routeId, latencyMs, _now());
    }
}

void KivRouteEndpointManager::markWebSocketSuccess() {
    if (const std::optional<KivRouteEndpoint> route = activeRoute()) {
        _webSocketGate.reset(route->routeId);
    }
}

Task<bool> KivRouteEndpointManager::markTransportFailure(QString reason) {
    return _markFailure(KivRouteFailureKind::api, std::move(reason));
}

Task<bool> KivRouteEndpointManager::markWebSocketFailure(QString reason) {
    return _markFailure(KivRouteFailureKind::websocket, std::move(reason));
}

/// False if a newer apply has taken over.
Task<bool> KivRouteEndpointManager::_configureSelector(KivRouteConfiguration configuration, QString storedRouteId,
                                                       int sequence) {
    _selector.configureClient(co_await _apiClient->stableDeviceId());
    if (sequence == _applySequence) {
        _selector.applyConfiguration(std::move(configuration), storedRouteId);
    }
    co_return sequence == _applySequence;
}

Task<std::vector<KivRouteProbeResult>> KivRouteEndpointManager::_probeInitialCandidates() {
    std::vector<KivRouteEndpoint> routes = _selector.candidates(_now(), CoolingDown::included);
    if (const std::optional<KivRouteEndpoint> current = activeRoute()) {
        routes.insert(routes.begin(), *current);
    }
    routes = firstToProbe(std::move(routes));
    co_await recordMilestone(u"route_initial_probe_started"_s, kInfo,
                             {{"candidateCount", routes.size()},
                              {"candidateRouteIds", Json::arrayOf(routes, &KivRouteEndpoint::routeId)},
                              {"deadlineMs", toMilliseconds(KivHttpRouteProbe::kTimeout)}});
    co_return co_await KivHttpRouteProbe::probeAll(routes, &_apiClient->clock(), KivHttpRouteProbe::kTimeout);
}

Task<> KivRouteEndpointManager::_concludeInitialProbe(std::optional<KivRouteProbeResult> best) {
    if (!best) {
        _selector.clearCurrentRoute();
        co_await _deactivateAll(u"initial_probe_no_healthy"_s, RoutingPause::noRouteAnswered);
        co_return co_await recordMilestone(u"route_initial_selected"_s, kError, {{"reason", "no_healthy_route"}});
    }
    const QString& routeId = best->route.routeId;
    _selector.recordSuccess(routeId, best->latencyMs, _now());
    _selector.switchTo(routeId);
    co_await _activateCurrent(u"initial_probe"_s);
    co_await recordMilestone(u"route_initial_selected"_s, kSuccess,
                             {{"routeId", routeId}, {"selection", "healthy_route"}, {"latencyMs", best->latencyMs}});
}

// A change of route takes effect and is announced in one turn, and only then waits for the disk. Otherwise an older
// change could be announced after a newer one.
Task<> KivRouteEndpointManager::_activateCurrent(QString reason) {
    const std::optional<KivRouteEndpoint> route = activeRoute();
    if (!route) {
        if (const auto& configuration = _selector.configuration();
            configuration && configuration->isExplicitlyPaused()) {
            co_await _deactivateAll(reason, RoutingPause::byConfiguration);
        }
        co_return;
    }
    std::vector writes{_store->writeString(kActiveIdKey, route->routeId)};
    const QString signature = signatureOf(*route);
    if (signature != _activeSignature || _apiClient->apiBaseUrl() != route->apiUrl ||
        _apiClient->resourceBaseUrl() != route->resourceUrl) {
        writes.push_back(_apiClient->configure(route->apiUrl, route->resourceUrl));
        _activeSignature = signature;
        _announce(route);
        logRoute(u"activated"_s, kSuccess,
                 {{"routeId", route->routeId},
                  {"region", route->region},
                  {"carrier", route->carrier},
                  {"reason", reason},
                  {"generation", _generation}});
    }
    co_await writeBestEffort(std::move(writes));
}

Task<> KivRouteEndpointManager::_deactivateAll(QString reason, RoutingPause cause) {
    // A pause for another cause replaces the one in place, since the user is told the cause.
    if (_apiClient->routingPause() == cause && _activeSignature.isEmpty()) {
        co_return;
    }
    std::vector writes{_apiClient->suspendRouting(cause), _store->remove(kActiveIdKey)};
    _activeSignature.clear();
    _announce(std::nullopt);
    logRoute(u"all_routes_paused"_s, kInfo, {{"reason", reason}, {"generation", _generation}});
    co_await writeBestEffort(std::move(writes));
}

void KivRouteEndpointManager::_announce(const std::optional<KivRouteEndpoint>& route) {
    const int generation = ++_generation;
    for (const Listener& listener : std::vector(_activationListeners)) {
        if (listener.owner) {
            runGuarded([&] { listener.call(generation, route); });
        }
    }
}

Task<bool> KivRouteEndpointManager::_markFailure(KivRouteFailureKind kind, QString reason) {
    return _failureTask.run([&] { return _markTransportFailureOnce(kind, reason); });
}

Task<bool> KivRouteEndpointManager::_markTransportFailureOnce(KivRouteFailureKind kind, QString reason) {
    const std::optional<KivRouteEndpoint> route = activeRoute();
    if (!route || !_countFailure(kind, route->routeId, reason)) {
        co_return false;
    }
    if (kind == KivRouteFailureKind::websocket) {
        _selector.confirmFailure(route->routeId, _now());
        _webSocketGate.reset(route->routeId);
    } else if (_callIsActive()) {
        // A switch would move the socket that carries the call's signalling.
        _selector.recordSuccess(route->routeId, 0, _now());
        logRoute(u"api_switch_deferred_active_call"_s, kInfo,
                 {{"routeId", route->routeId}, {"reason", reason}, {"generation", _generation}});
        co_return false;
    }
    co_return co_await _failOver(std::move(reason));
}

/// True when the failure is confirmed.
bool KivRouteEndpointManager::_countFailure(KivRouteFailureKind kind, const QString& routeId, const QString& reason) {
    const bool ofApi = kind == KivRouteFailureKind::api;
    const bool confirmed = ofApi ? _selector.recordFailure(routeId, _now()) : _webSocketGate.record(routeId, _now());
    logRoute(confirmed ? u"failure_confirmed"_s : u"failure_suspected"_s, kError,
             {{"routeId", routeId},
              {"reason", reason},
              {"kind", ofApi ? u"api"_s : u"websocket"_s},
              {"sampleCount", ofApi ? _selector.health(routeId).consecutiveFailures : _webSocketGate.count()},
              {"generation", _generation}});
    return confirmed;
}

Task<bool> KivRouteEndpointManager::_failOver(QString reason) {
    std::vector<KivRouteEndpoint> candidates = _selector.candidates(_now());
    if (candidates.empty()) {
        candidates = _selector.candidates(_now(), CoolingDown::included);
    }
    const std::optional<KivRouteProbeResult> best =
        bestHealthyOf(co_await KivHttpRouteProbe::probeAll(firstToProbe(std::move(candidates)), &_apiClient->clock()));
    if (!best) {
        co_return false;
    }
    _selector.recordSuccess(best->route.routeId, best->latencyMs, _now());
    if (!_selector.switchTo(best->route.routeId)) {
        co_return false;
    }
    co_await _activateCurrent(std::move(reason));
    co_return true;
}

std::optional<KivRouteEndpoint> KivRouteEndpointManager::_activeRouteServing(const QUrl& uri) const {
    const std::optional<KivRouteEndpoint> route = activeRoute();
    return route && QUrl(route->apiUrl).host() == uri.host() ? route : std::nullopt;
}

bool KivRouteEndpointManager::_callIsActive() const {
    try {
        return _callActiveCheck && _callActiveCheck();
    } catch (const std::exception&) {
        return false;
    }
}

qint64 KivRouteEndpointManager::_now() const {
    return _apiClient->clock().nowMs();
}

} // namespace quorvia
