#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "core/routing/route_models.h"

#include <QUrl>

#include <optional>

namespace quorvia {

/// Where the IM server is, as the route or the lookup named it.
struct ImServer {
    QString ip;
    QString port;
    QString ssl;
    Duration heartbeatInterval{};
    QString base; ///< The ws or wss address.

    /// None unless the route has a usable WebSocket address.
    [[nodiscard]] static std::optional<ImServer> ofRoute(const std::optional<KivRouteEndpoint>& route);
    [[nodiscard]] static ImServer fromLookup(const Json& reply);
};

/// What the socket's address tells the server about one connection.
struct ImConnectionIdentity {
    QString sessionCookie;
    QString activeCallId;
    QString deviceId;
    qint64 epochMs = 0;
    int generation = 0;
    int routeGeneration = 0;
    std::optional<KivRouteEndpoint> route;
    std::optional<QString> bootstrapHost;
};

/// The address holds the session cookie, so it must stay out of logs and error texts.
[[nodiscard]] QUrl imSocketUrl(const ImServer& server, const ImConnectionIdentity& identity);

} // namespace quorvia
