#pragma once

#include "base/date_time.h"
#include "base/form.h"
#include "base/json.h"
#include "base/task.h"
#include "core/network/api/api_addresses.h"
#include "core/network/api_exception.h"
#include "core/network/http_message.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <stop_token>

namespace quorvia {

class ApiAddresses;
class ApiTransport;
struct ApiRequest;
class Clock;
class CookieStore;
class HttpResponse;
class LocalWriteObserver;
class Random;
class RouteObserver;
class SessionStore;

struct GetOptions {
    Form query;
    std::optional<QUrl> absoluteUri; ///< Replaces the path and the query; such a request is never repeated.
    Duration requestTimeout = 15s;
    int maximumAttempts = 3; ///< 1 to 3.
    bool observeRouteHealth = true;
    /// Abandons the call at once, and it fails with `Cancelled`.
    std::stop_token stop;
};

/// One file with the form fields that go before it.
struct MultipartUpload {
    Form fields;
    QString fieldName;                   ///< The name of the file's part.
    QString filePath;                    ///< A local path or a file address.
    std::optional<QByteArray> fileBytes; ///< Sent in place of the file.
    std::optional<QString> filename;
    std::optional<QString> mimeType;
    ProgressHandler onProgress; ///< Ends with exactly 1.0 once the server has answered. May outlive its screen.
    Form query;
};

/// The client of the enterprise API. Its calls answer the reply's envelope, a JSON object, or fail with
/// `ApiException`. Must be owned by a `std::shared_ptr`; a running call keeps it alive.
///
///     const Json list = co_await api->getJson(u"/chat/list"_s, {.query = {{u"page"_s, page}}});
///
/// The store is the source of truth for both base addresses and the cookie: every call reads them anew.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    ApiClient(std::shared_ptr<SessionStore> store, Clock& clock, Random& random);
    ~ApiClient();

    [[nodiscard]] const std::shared_ptr<SessionStore>& store() const { return _store; }
    [[nodiscard]] Clock& clock() const { return _clock; }

    /// Repeats a recoverable failure after 250 ms and 500 ms, unless the server asked the client to hold back.
    Task<Json> getJson(QString path, GetOptions options = {});
    /// Never repeated. A stop abandons it at once, and it fails with `Cancelled`.
    Task<Json> postForm(QString path, Form fields = {}, Form query = {}, std::stop_token stop = {});
    /// Streams the file from disk, under a time-out that grows with its size.
    Task<Json> postMultipart(QString path, MultipartUpload upload);
    /// Downloads a collaboration attachment of at most 20 MiB.
    Task<QByteArray> getBinary(Form query);

    /// Points the client at a route and ends a suspension. An empty resource base keeps the one before.
    Task<> configure(QString apiBaseUrl, QString resourceBaseUrl = {});
    /// Reloads the base addresses and the cookie from the store.
    Task<> restore();
    /// Forgets both bases; calls fail without being sent until the next `configure`.
    Task<> suspendRouting(RoutingPause cause = RoutingPause::byConfiguration);
    void setRouteManager(std::weak_ptr<RouteObserver> manager);

    [[nodiscard]] bool isRoutingSuspended() const;
    [[nodiscard]] std::optional<RoutingPause> routingPause() const;
    [[nodiscard]] std::optional<QString> apiBaseUrl() const;
    [[nodiscard]] std::optional<QString> resourceBaseUrl() const;
    /// The http(s) address of a resource path. None for an empty path, another scheme, and an absolute address with
    /// a query or a fragment. Without a base, a relative path comes back trimmed.
    [[nodiscard]] std::optional<QString> resourceUrl(const QString& path) const;

    /// The headers of every API request and of the IM socket's opening handshake.
    Task<HttpHeaders> clientHeaders();
    Task<QString> stableDeviceId();

    /// Every cookie, as the value of a Cookie header.
    Task<std::optional<QString>> cookieHeader();
    /// The value of the session cookie, `tio_session`.
    Task<std::optional<QString>> cookieValue();
    Task<> clearSession();
    /// Hears whether each cookie that a reply sets reaches the disk. A cookie that does not is kept in memory, and the
    /// call that brought it succeeds.
    void setLocalWriteObserver(std::weak_ptr<LocalWriteObserver> observer);

private:
    Task<ApiRequest> _newRequest(QString path, Form query, std::optional<QUrl> absoluteUri = std::nullopt);
    Task<Json> _sendJson(ApiRequest request, bool observeRouteHealth);
    Task<Json> _readEnvelope(HttpResponse response);

    std::shared_ptr<SessionStore> _store;
    Clock& _clock;
    Random& _random;
    std::shared_ptr<ApiAddresses> _addresses;
    std::shared_ptr<CookieStore> _cookies;
    std::shared_ptr<ApiTransport> _transport;
};

} // namespace quorvia
