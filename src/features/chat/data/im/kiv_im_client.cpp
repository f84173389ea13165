#include "features/chat/data/im/kiv_im_client.h"

#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/network_error.h"
#include "core/network/transport_url.h"
#include "core/routing/route_endpoint_manager.h"
#include "core/storage/session_store.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/im/im_connection.h"
#include "features/chat/data/im/im_server.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

constexpr Duration kLookupTimeout = 10s;
constexpr Duration kHandshakeTimeout = 10s;
constexpr Duration kShortestHandoverPause = 1s;
constexpr int kNormalClosure = 1000;

const ApiException* asApiFailure(const std::exception& failure) {
    return dynamic_cast<const ApiException*>(&failure);
}

} // namespace

QString imStatusText(ImStatus status) {
    static const std::array kTexts{u"connecting"_s, u"connected"_s, u"closed"_s, u"error"_s, u"paused"_s};
    return kTexts.at(qToUnderlying(status));
}

KivImClient::KivImClient(Setup setup) : _setup(std::move(setup)), _clock(_setup.api->clock()), _routeRecheck(_clock) {
    _setup.routes->addActivationListener(this, std::bind_front(&KivImClient::_handleRouteActivated, this));
}

KivImClient::~KivImClient() {
    dispose();
}

Task<> KivImClient::connect() {
    return _connectOnce(_setup.routes->generation(), false);
}

bool KivImClient::isConnected() const {
    return _connection && _connection->isOpen();
}

void KivImClient::close() {
    _close(std::nullopt, {});
}

void KivImClient::_close(std::optional<int> code, const QString& reason) {
    ++_generation;
    _owesOutcome = false;
    _closeSocket(code, reason);
}

void KivImClient::dispose() {
    _disposed = true;
    _routeRecheck.stop();
    _setup.routes->removeActivationListener(this);
    // The server hears that the client goes, not that the connection was lost.
    _close(kNormalClosure, u"client closed"_s);
}

void KivImClient::setActiveSession(const QString& chatlinkid) {
    _activeChatlinkid = trim(chatlinkid);
}

void KivImClient::markSession(const QString& chatlinkid) {
    setActiveSession(chatlinkid);
    send(packets::enterSession(chatlinkid));
    send(packets::sessionInfo(chatlinkid));
}

void KivImClient::leaveSession() {
    _activeChatlinkid.clear();
    try {
        send(packets::leaveSession());
    } catch (const std::exception&) {
        // A socket that is gone has left every conversation.
    }
}

void KivImClient::send(const ImPacket& packet) {
    if (!isConnected()) {
        throw ApiException(u"WebSocket 尚未完成握手"_s);
    }
    _connection->send(packet);
}

void KivImClient::sendText(const ImTarget& target, const OutgoingText& message) {
    send(packets::text(target, message));
}

void KivImClient::sendCard(const ImTarget& target, const QString& cardId, int cardType) {
    send(packets::card(target, cardId, cardType));
}

void KivImClient::requestMessages(const ImTarget& target, const HistoryRequest& request) {
    markSession(target.chatlinkid);
    send(packets::history(target, request));
}

void KivImClient::sendCallInvite(const QString& peerUid, KivCallType type) {
    send(packets::callInvite(peerUid, type));
}

void KivImClient::sendCallCancel() {
    send(packets::callCancel());
}

Task<> KivImClient::_connectOnce(int routeGeneration, bool handover) {
    while (_connecting.isRunning() && _connectingRouteGeneration != routeGeneration) {
        co_await settled(*_connecting.running());
        if (routeGeneration != _setup.routes->generation()) {
            routeGeneration = _setup.routes->generation();
            handover = isConnected();
        }
    }
    _connectingRouteGeneration = routeGeneration;
    co_await _connecting.run([&] { return _connect(routeGeneration, handover); });
}

Task<> KivImClient::_connect(int routeGeneration, bool handover) {
    if (_disposed || routeGeneration != _setup.routes->generation()) {
        co_return;
    }
    const Attempt attempt{routeGeneration, _generation + 1, handover && isConnected() ? _connection : nullptr};
    if (!attempt.previous) {
        close();
        _report(ImStatus::connecting);
    }

    const ImServer server = co_await _resolveServer(attempt);
    if (_disposed || routeGeneration != _setup.routes->generation()) {
        co_return;
    }
    const std::optional<KivRouteEndpoint> route = _setup.routes->activeRoute();
    KivOperationLog::record(u"im"_s, u"resolve_server"_s,
                            {.details = Json::object({{"ip", server.ip},
                                                      {"port", server.port},
                                                      {"ssl", server.ssl},
                                                      {"generation", attempt.generation},
                                                      {"heartbeatIntervalMs", toMilliseconds(server.heartbeatInterval)},
                                                      {"routeId", route ? route->routeId : u"legacy"_s},
                                                      {"routeGeneration", routeGeneration}})});

    const QUrl url = co_await _socketUrl(server, attempt);
    if (!_disposed) {
        co_await _establish(co_await _open(url, attempt), server.heartbeatInterval, attempt);
    }
}

Task<ImServer> KivImClient::_resolveServer(Attempt attempt) {
    if (const std::optional<ImServer> server = ImServer::ofRoute(_setup.routes->activeRoute())) {
        co_return *server;
    }
    const Task<Json> lookup = withTimeout(_setup.repository->configuration().imServer(), kLookupTimeout, _clock);
    QString reason;
    try {
        co_return ImServer::fromLookup(co_await lookup);
    } catch (const std::exception& failure) {
        if (const ApiException* refusal = asApiFailure(failure); refusal && refusal->isThrottled()) {
            throw;
        }
        reason = u"imserver_resolve_"_s + failureTypeName(failure);
    }
    co_await _countFailure(attempt, reason);
    // Throws the lookup's failure.
    co_return ImServer::fromLookup(lookup.result());
}

Task<QUrl> KivImClient::_socketUrl(ImServer server, Attempt attempt) {
    const QString cookie = (co_await _setup.api->cookieValue()).value_or(QString());
    if (cookie.isEmpty()) {
        throw ApiException(u"缺少 tio_session，请先登录"_s);
    }
    if (server.ip.isEmpty()) {
        throw ApiException(u"IM 服务地址为空"_s);
    }
    if (!co_await _hasRegistrationId()) {
        KivOperationLog::record(
            u"push"_s, u"platform_token_not_ready"_s,
            {.details = Json::object({{"generation", attempt.generation}, {"platform", "windows"}})});
    }
    const QString deviceId = co_await _setup.api->stableDeviceId();
    const auto bootstrapBase = co_await _setup.api->store()->readString(KivBootstrapDomainManager::kActiveBaseKey);
    co_return imSocketUrl(server,
                          {
                              .sessionCookie = cookie,
                              .activeCallId = _setup.activeCallId && !_disposed ? _setup.activeCallId() : QString(),
                              .deviceId = deviceId,
                              .epochMs = _clock.nowMs(),
                              .generation = attempt.generation,
                              .routeGeneration = attempt.routeGeneration,
                              .route = _setup.routes->activeRoute(),
                              .bootstrapHost = kivHttpOriginHost(bootstrapBase.value_or(QString())),
                          });
}

Task<bool> KivImClient::_hasRegistrationId() {
    try {
        co_return _setup.readRegistrationId && !_disposed && !(co_await _setup.readRegistrationId()).isEmpty();
    } catch (const std::exception&) {
        co_return false;
    }
}

Task<std::shared_ptr<ImConnection>> KivImClient::_open(QUrl url, Attempt attempt) {
    const Json peer = Json::object({{"host", url.host()},
                                    {"port", effectivePort(url)},
                                    {"scheme", url.scheme()},
                                    {"generation", attempt.generation}});
    const auto opening = ImConnection::open(url, co_await _setup.api->clientHeaders(), attempt.generation, &_clock);
    QString errorType;
    QString message;
    try {
        auto connection = co_await opening;
        KivOperationLog::record(u"im"_s, u"socket_open"_s, {.result = u"success"_s, .details = peer});
        co_return connection;
    } catch (const std::exception& failure) {
        errorType = failureTypeName(failure);
        message = errorText(failure);
    }
    co_await _countFailure(attempt, u"websocket_open_"_s + errorType);
    KivOperationLog::record(
        u"im"_s, u"connect_failure_stage"_s,
        {.result = u"error"_s,
         .message = message,
         .details = Json::object({{"stage", "websocket_open"}, {"errorType", errorType}}).merge(peer)});
    // Throws the opening's failure.
    co_return opening.result();
}

Task<> KivImClient::_establish(std::shared_ptr<ImConnection> connection, Duration heartbeatInterval, Attempt attempt) {
    std::exception_ptr failure;
    try {
        if (!_disposed) {
            co_await withTimeout(connection->handshake(), kHandshakeTimeout, _clock);
        }
        if (_isWanted(attempt)) {
            _commit(connection, heartbeatInterval, attempt);
        } else {
            connection->close();
        }
        co_return;
    } catch (const TimeoutException&) {
        failure = std::make_exception_ptr(ApiException(u"IM 握手超时，请检查网络后重试"_s));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }

    connection->close();
    // After a handover the owner believes it is connected, so the end of listening must tell it otherwise.
    if (_connection == connection && !attempt.previous) {
        _closeSocket();
    }
    co_await _countFailure(attempt, u"websocket_handshake"_s);
    KivOperationLog::record(u"im"_s, u"handshake"_s,
                            {.result = u"error"_s,
                             .message = errorText(failure),
                             .details = Json::object({{"generation", attempt.generation}})});
    std::rethrow_exception(failure);
}

void KivImClient::_commit(const std::shared_ptr<ImConnection>& connection, Duration heartbeatInterval,
                          const Attempt& attempt) {
    const auto retirePrevious = qScopeGuard([&attempt] {
        if (attempt.previous) {
            attempt.previous->close(kNormalClosure, u"route switched"_s);
        }
    });
    _generation = attempt.generation;
    _connection = connection;
    _connectedRouteGeneration = attempt.routeGeneration;

    // The early packets are handed over here, and their handler may close the client.
    _listen(connection);
    if (_connection != connection) {
        return;
    }
    _setup.routes->markWebSocketSuccess();
    connection->startHeartbeat(heartbeatInterval, [this] { _beat(); });
    KivOperationLog::record(u"im"_s, u"handshake"_s,
                            {.result = u"success"_s, .details = Json::object({{"generation", _generation}})});
    _restoreSession();
    _report(ImStatus::connected);
}

Task<> KivImClient::_listen(std::shared_ptr<ImConnection> connection) {
    const std::optional<QString> failure = co_await connection->listen(_setup.onPacket);
    if (_connection != connection) {
        co_return;
    }
    connection->close();
    co_await _setup.routes->markWebSocketFailure(failure ? u"websocket_error"_s : u"websocket_closed"_s);
    KivOperationLog::record(u"im"_s, u"socket_closed"_s,
                            {.result = failure ? u"error"_s : u"closed"_s,
                             .message = failure.value_or(QString()),
                             .details = connection->closeDetails()});
    // The failure may have switched the route, whose attempt has replaced this socket and reports for itself.
    if (_connection == connection) {
        _connection.reset();
        _report(ImStatus::closed);
    }
}

Task<> KivImClient::_countFailure(Attempt attempt, QString reason) {
    if (attempt.routeGeneration == _setup.routes->generation()) {
        co_await _setup.routes->markWebSocketFailure(reason);
    }
}

bool KivImClient::_isWanted(const Attempt& attempt) const {
    const bool unchanged =
        attempt.previous ? _connection == attempt.previous && isConnected() : _generation == attempt.generation;
    return unchanged && attempt.routeGeneration == _setup.routes->generation();
}

void KivImClient::_report(ImStatus status) {
    _owesOutcome = status == ImStatus::connecting;
    _setup.onStatus(status);
}

void KivImClient::_beat() {
    try {
        send(packets::heartbeat());
    } catch (const std::exception&) {
        _dropSocket();
    }
}

void KivImClient::_restoreSession() {
    if (_activeChatlinkid.isEmpty() || !isConnected()) {
        send(packets::heartbeat());
        return;
    }
    try {
        markSession(_activeChatlinkid);
    } catch (const std::exception&) {
        _dropSocket();
        throw;
    }
}

void KivImClient::_closeSocket(std::optional<int> code, const QString& reason) {
    if (const std::shared_ptr<ImConnection> connection = std::exchange(_connection, nullptr)) {
        connection->close(code, reason);
    }
}

void KivImClient::_dropSocket() {
    if (_connection) {
        const auto keptAlive = shared_from_this();
        close();
        _report(ImStatus::error);
    }
}

void KivImClient::_handleRouteActivated(int routeGeneration, const std::optional<KivRouteEndpoint>& route) {
    const auto keptAlive = shared_from_this();
    if (!route) {
        close();
        _report(ImStatus::paused);
        KivOperationLog::record(u"route"_s, u"websocket_closed_all_routes_paused"_s,
                                {.details = Json::object({{"routeGeneration", routeGeneration}})});
    } else if (routeGeneration != _connectedRouteGeneration) {
        KivOperationLog::record(u"route"_s, u"websocket_reconnect_required"_s,
                                {.details = Json::object({{"routeId", route->routeId},
                                                          {"routeGeneration", routeGeneration},
                                                          {"connectedRouteGeneration", _connectedRouteGeneration}})});
        _routeHandover.run([&] { return _handOver(routeGeneration, route->routeId); });
    }
}

Task<> KivImClient::_handOver(int routeGeneration, QString routeId) {
    Duration pause = 0s;
    try {
        co_await _connectOnce(routeGeneration, isConnected());
    } catch (const std::exception& failure) {
        KivOperationLog::record(
            u"route"_s, u"websocket_handover"_s,
            {.result = u"error"_s,
             .message = errorText(failure),
             .details =
                 Json::object({{"routeId", routeId}, {"routeGeneration", routeGeneration}, {"stack", Q_FUNC_INFO}})});
        const ApiException* refusal = asApiFailure(failure);
        pause = std::max(kShortestHandoverPause, refusal ? refusal->retryAfter.value_or(0s) : 0s);
    }
    if (!_disposed) {
        _routeRecheck.start(pause, [this] { _followRoute(); });
    }
    // The owner did not start this attempt and sees none of its failures. Left at "connecting", it would never retry.
    if (_owesOutcome && !_connecting.isRunning()) {
        _report(ImStatus::closed);
    }
}

void KivImClient::_followRoute() {
    const std::optional<KivRouteEndpoint> route = _setup.routes->activeRoute();
    if (route && isConnected()) {
        _handleRouteActivated(_setup.routes->generation(), route);
    }
}

} // namespace quorvia
