#include "features/chat/data/im/im_server.h"

#include "base/form.h"
#include "core/network/transport_url.h"
#include "features/chat/data/api/request_fields.h"

#include <algorithm>

namespace quorvia {
namespace {

Duration heartbeatIntervalFor(const Json& timeoutMs) {
    constexpr qint64 kDefaultTimeoutMs = 15'000;
    const qint64 half = parseInteger(timeoutMs.textOr()).value_or(kDefaultTimeoutMs) / 2;
    return std::chrono::milliseconds(std::clamp<qint64>(half, 1'000, 10'000));
}

} // namespace

std::optional<ImServer> ImServer::ofRoute(const std::optional<KivRouteEndpoint>& route) {
    const std::optional<QString> base =
        route ? normalizeKivTransportBase(route->wsUrl, KivTransportUrlKind::websocket) : std::nullopt;
    if (!base) {
        return std::nullopt;
    }
    const QUrl url(*base);
    return ImServer{
        .ip = url.host(),
        .port = QString::number(effectivePort(url)),
        .ssl = url.scheme() == u"wss" ? u"true"_s : u"false"_s,
        .heartbeatInterval = heartbeatIntervalFor({}),
        .base = *base,
    };
}

ImServer ImServer::fromLookup(const Json& reply) {
    const Json& map = reply["data"].isObject() ? reply["data"] : reply;
    ImServer server{
        .ip = map["ip"].textOr(),
        .port = map["port"].textOr(),
        .ssl = map["ssl"].textOr(),
        .heartbeatInterval = heartbeatIntervalFor(map["timeout"]),
    };
    server.base = (parseInteger(server.ssl) == 1 ? u"wss://"_s : u"ws://"_s) + server.ip;
    if (!server.port.isEmpty()) {
        server.base += u':' + server.port;
    }
    return server;
}

QUrl imSocketUrl(const ImServer& server, const ImConnectionIdentity& identity) {
    const QUrl base(server.base);
    const Form query = queryOf(base).merge({
        {"wx", 1},
        {"app", 1},
        {"devicetype", 7},
        {"tio_session", identity.sessionCookie},
        {"frompath", "/home"},
        {"activecallid", unlessEmpty(trim(identity.activeCallId))},
        {"kivdeviceid", identity.deviceId},
        {"kivconnectionid", QString::number(identity.epochMs) + u'-' + QString::number(identity.generation)},
        {"kivconnectionepoch", identity.epochMs},
        {"kivroutegeneration", identity.routeGeneration},
        {"kivrouteid", identity.route ? identity.route->routeId : u"core-direct"_s},
        {"kivroutename", identity.route ? identity.route->name : u"核心直连"_s},
        {"kivroutehost", base.host()},
        {"kivbootstraphost", identity.bootstrapHost},
        {"kivplatform", "windows"},
    });
    return withQuery(base, query);
}

} // namespace quorvia
