#include "core/network/api_client.h"

#include "base/clock.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api/api_addresses.h"
#include "core/network/api/api_transport.h"
#include "core/network/api/cookie_store.h"
#include "core/network/api/envelope.h"
#include "core/network/api/transfers.h"
#include "core/network/client_identity.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr int kMaxAttempts = 3;
constexpr Duration kRetryStep = 250ms;
constexpr Duration kPostTimeout = 15s;
constexpr Duration kAttachmentTimeout = 45s;

} // namespace

ApiClient::ApiClient(std::shared_ptr<SessionStore> store, Clock& clock, Random& random)
    : _store(std::move(store)),
      _clock(clock),
      _random(random),
      _addresses(std::make_shared<ApiAddresses>(_store)),
      _cookies(std::make_shared<CookieStore>(_store)),
      _transport(std::make_shared<ApiTransport>(_cookies, clock)) {}

ApiClient::~ApiClient() = default;

Task<Json> ApiClient::getJson(QString path, GetOptions options) {
    const int attempts = options.absoluteUri ? 1 : std::clamp(options.maximumAttempts, 1, kMaxAttempts);
    for (int attempt = 1;; ++attempt) {
        try {
            ApiRequest request = co_await _newRequest(path, options.query, options.absoluteUri);
            request.http.timeouts.head = options.requestTimeout;
            request.http.stop = options.stop;
            co_return co_await _sendJson(std::move(request), options.observeRouteHealth);
        } catch (const ApiException& failure) {
            if (!failure.recoverable || failure.isThrottled() || attempt == attempts) {
                throw;
            }
        }
        const Json details =
            Json::object({{"path", path}, {"attempt", attempt + 1}, {"apiBaseUrl", apiBaseUrl().value_or(QString())}});
        KivOperationLog::record(u"route"_s, u"http_get_retry"_s, {.result = u"info"_s, .details = details});
        co_await _clock.delay(attempt * kRetryStep);
    }
}

Task<Json> ApiClient::postForm(QString path, Form fields, Form query, std::stop_token stop) {
    ApiRequest request = co_await _newRequest(std::move(path), std::move(query));
    request.http.method = HttpMethod::post;
    request.http.body = {fields.encode()};
    request.http.timeouts.head = kPostTimeout;
    request.http.stop = std::move(stop);
    co_return co_await _sendJson(std::move(request), true);
}

Task<Json> ApiClient::postMultipart(QString path, MultipartUpload upload) {
    const UploadContent content = co_await contentOf(upload);
    ApiRequest request = co_await _newRequest(std::move(path), upload.query);
    attachMultipartBody(request.http, upload, content, _random);

    const HttpResponse response =
        co_await _transport->send(std::move(request), {.observeRouteHealth = false, .replayable = false});
    if (upload.onProgress) {
        upload.onProgress(1.0);
    }
    co_return co_await _readEnvelope(response);
}

Task<QByteArray> ApiClient::getBinary(Form query) {
    ApiRequest request = co_await _newRequest(u"/collaboration/attachmentDownload.tio_x"_s, std::move(query));
    request.http.headers.set(u"Accept"_s, u"application/octet-stream, application/json"_s);
    request.http.timeouts = {.head = kAttachmentTimeout, .gap = kAttachmentTimeout};

    const HttpResponse response = co_await _transport->send(std::move(request), {.observeRouteHealth = false});
    co_return co_await readAttachment(response, _clock.now());
}

Task<> ApiClient::configure(QString apiBaseUrl, QString resourceBaseUrl) {
    return _addresses->configure(std::move(apiBaseUrl), std::move(resourceBaseUrl));
}

Task<> ApiClient::restore() {
    co_await cookieHeader();
}

Task<> ApiClient::suspendRouting(RoutingPause cause) {
    return _addresses->suspend(cause);
}

void ApiClient::setRouteManager(std::weak_ptr<RouteObserver> manager) {
    _transport->setRouteObserver(std::move(manager));
}

bool ApiClient::isRoutingSuspended() const {
    return _addresses->isSuspended();
}

std::optional<RoutingPause> ApiClient::routingPause() const {
    return _addresses->pause();
}

std::optional<QString> ApiClient::apiBaseUrl() const {
    return _addresses->apiBaseUrl();
}

std::optional<QString> ApiClient::resourceBaseUrl() const {
    return _addresses->resourceBaseUrl();
}

std::optional<QString> ApiClient::resourceUrl(const QString& path) const {
    return _addresses->resourceUrl(path);
}

Task<HttpHeaders> ApiClient::clientHeaders() {
    const QString deviceId = co_await stableDeviceId();
    co_return clientHeadersFor(deviceId, co_await cookieHeader());
}

Task<QString> ApiClient::stableDeviceId() {
    return stableDeviceIdOf(_store, &_random);
}

Task<std::optional<QString>> ApiClient::cookieHeader() {
    co_await _addresses->restore();
    co_return co_await _cookies->header();
}

Task<std::optional<QString>> ApiClient::cookieValue() {
    co_return sessionCookieOf((co_await cookieHeader()).value_or(QString()));
}

Task<> ApiClient::clearSession() {
    return _cookies->clear();
}

void ApiClient::setLocalWriteObserver(std::weak_ptr<LocalWriteObserver> observer) {
    _cookies->setWriteObserver(std::move(observer));
}

Task<ApiRequest> ApiClient::_newRequest(QString path, Form query, std::optional<QUrl> absoluteUri) {
    // Noted before the headers take the cookie: a clear while they wait for it ends the session the request may carry.
    const int cookieClears = _cookies->clears();
    HttpHeaders headers = co_await clientHeaders();
    co_return {
        .http = {.url = absoluteUri ? *absoluteUri : _addresses->buildUri(path, query), .headers = std::move(headers)},
        .cookieClears = cookieClears};
}

Task<Json> ApiClient::_sendJson(ApiRequest request, bool observeRouteHealth) {
    request.http.headers.set(u"Content-Type"_s, u"application/x-www-form-urlencoded"_s);
    const HttpResponse response =
        co_await _transport->send(std::move(request), {.observeRouteHealth = observeRouteHealth});
    co_return co_await _readEnvelope(response);
}

Task<Json> ApiClient::_readEnvelope(HttpResponse response) {
    QByteArray body = co_await response.readAll();
    co_return readEnvelope({response, std::move(body)}, _clock.now());
}

} // namespace quorvia
