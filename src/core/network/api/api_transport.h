#pragma once

#include "base/task.h"
#include "core/network/http_client.h"

#include <QString>

#include <memory>

namespace quorvia {

class Clock;
class CookieStore;
class RouteObserver;

/// Whether a path takes error reports or the operation log, whose requests must not be logged in turn.
[[nodiscard]] bool isDiagnosticsTransportPath(const QString& path);

/// A request, with what the cookie store's `clears` told before its headers took the cookie.
struct ApiRequest {
    HttpRequest http;
    int cookieClears = 0;
};

struct SendPolicy {
    bool observeRouteHealth = true;
    bool replayable = true; ///< May be sent again through the fall-back client after a certificate failure.
};

/// The step that all API requests share: sends one, reports and logs how it fared, and keeps the reply's cookies.
class ApiTransport : public std::enable_shared_from_this<ApiTransport> {
public:
    ApiTransport(std::shared_ptr<CookieStore> cookies, Clock& clock);

    void setRouteObserver(std::weak_ptr<RouteObserver> observer) { _routeObserver = std::move(observer); }

    /// A recoverable failure of the transport becomes the `ApiException` for a connection failure. The reply's cookies
    /// are kept unless the cookie was cleared after the request took it: they belong to a session that has ended.
    Task<HttpResponse> send(ApiRequest request, SendPolicy policy);

private:
    Task<HttpResponse> _sendWithFallback(HttpRequest request, bool replayable);

    std::shared_ptr<CookieStore> _cookies;
    Clock& _clock;
    std::shared_ptr<HttpClient> _client;
    bool _usesFallback = false;
    std::weak_ptr<RouteObserver> _routeObserver;
};

} // namespace quorvia
