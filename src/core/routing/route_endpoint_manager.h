#pragma once

#include "base/async.h"
#include "base/task.h"
#include "core/network/api/api_addresses.h"
#include "core/network/route_observer.h"
#include "core/routing/route_health.h"
#include "core/routing/route_models.h"
#include "core/routing/route_probe.h"
#include "core/routing/route_selector.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvia {

class ApiClient;
class SessionStore;

enum class KivRouteFailureKind { api, websocket };

/// Puts an enterprise's routes into force: picks one, points the API client at it, and fails over when its failures
/// are confirmed. Must be owned by a `std::shared_ptr`, and installed with `ApiClient::setRouteManager`.
class KivRouteEndpointManager : public RouteObserver, public std::enable_shared_from_this<KivRouteEndpointManager> {
public:
    /// Gets the new generation and the active route, which is none when all routes were paused.
    using ActivationListener = std::function<void(int generation, const std::optional<KivRouteEndpoint>& route)>;

    KivRouteEndpointManager(std::shared_ptr<ApiClient> apiClient, std::shared_ptr<SessionStore> store);

    /// Probes up to three routes side by side and activates the best, or pauses all if none is healthy.
    /// The fall-back route joins a legacy configuration that does not list its server.
    Task<> applyConfigurationWithInitialProbe(KivRouteConfiguration configuration, KivRouteEndpoint fallbackRoute);
    /// Applies a configuration without probing, unless it is older than the one in force.
    Task<> applyConfiguration(KivRouteConfiguration configuration);
    /// Makes a configuration that is still being probed come to nothing.
    void abandonRunningApply() { ++_applySequence; }

    [[nodiscard]] std::optional<KivRouteEndpoint> activeRoute() const { return _selector.currentRoute(); }
    /// Rises with every activation and every pause.
    [[nodiscard]] int generation() const { return _generation; }
    [[nodiscard]] const KivRouteSelector& selector() const { return _selector; }

    /// An owner has one listener, which is called in the order of registration and goes with its owner.
    void addActivationListener(const QObject* owner, ActivationListener listener);
    void removeActivationListener(const QObject* owner);

    /// While the check answers true, API failures do not switch the route. An empty function clears it.
    void setCallActiveCheck(std::function<bool()> check);

    Task<> onApiResponse(QUrl uri, int statusCode, qint64 latencyMs) override;
    Task<> onApiException(QUrl uri, QString reason) override;

    void markTransportSuccess(qint64 latencyMs);
    void markWebSocketSuccess();
    /// Both count a failure of the active route and answer whether it led to a switch.
    Task<bool> markTransportFailure(QString reason);
    Task<bool> markWebSocketFailure(QString reason);

private:
    struct Listener {
        QPointer<const QObject> owner;
        ActivationListener call;
    };

    Task<bool> _configureSelector(KivRouteConfiguration configuration, QString storedRouteId, int sequence);
    Task<std::vector<KivRouteProbeResult>> _probeInitialCandidates();
    Task<> _concludeInitialProbe(std::optional<KivRouteProbeResult> best);
    Task<> _activateCurrent(QString reason);
    Task<> _deactivateAll(QString reason, RoutingPause cause);
    void _announce(const std::optional<KivRouteEndpoint>& route);

    Task<bool> _markFailure(KivRouteFailureKind kind, QString reason);
    Task<bool> _markTransportFailureOnce(KivRouteFailureKind kind, QString reason);
    bool _countFailure(KivRouteFailureKind kind, const QString& routeId, const QString& reason);
    Task<bool> _failOver(QString reason);

    [[nodiscard]] std::optional<KivRouteEndpoint> _activeRouteServing(const QUrl& uri) const;
    [[nodiscard]] bool _callIsActive() const;
    [[nodiscard]] qint64 _now() const;

    std::shared_ptr<ApiClient> _apiClient;
    std::shared_ptr<SessionStore> _store;
    KivRouteSelector _selector;
    std::function<bool()> _callActiveCheck;
    SingleFlight<bool> _failureTask;
    FailureGate _webSocketGate;
    int _applySequence = 0;
    int _generation = 0;
    QString _activeSignature;
    std::vector<Listener> _activationListeners;
};

} // namespace quorvia
