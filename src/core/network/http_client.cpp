/*
 * Sends requests through a small pool of Qt network managers and follows redirects itself. `send`
 * checks the request, picks a manager, and runs every hop on one `HttpExchange`, which the
 * returned response then shares for reading the body. `fetch` builds on `send` and collects that
 * body. The exchange holds its manager as well, so the managers' reference counts show how busy
 * each one is.
 */
#include "core/network/http_client.h"

#include "base/text.h"
#include "core/config/build_settings.h"
#include "core/network/http/http_exchange.h"
#include "core/network/network_error.h"
#include "core/network/transport_url.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>

namespace quorvia {
namespace {

constexpr int kMaxRedirects = 5;
// Routers drop idle connections silently, and a POST on such a connection would be lost.
constexpr int kIdleConnectionSeconds = 15;
constexpr long kConnectionsPerManager = 6;
constexpr std::size_t kMaxManagers = 8;

bool isRedirect(const HttpRequest& request, int status) {
    const bool keepsMethod = status == 301 || status == 302 || status == 307 || status == 308;
    return status == 303 || (keepsMethod && request.method == HttpMethod::get);
}

HttpRequest redirected(HttpRequest request, const HttpHead& head) {
    const std::optional<QString> location = head.headers.value(u"Location");
    const QUrl target = location ? request.url.resolved(QUrl::fromEncoded(location->toLatin1())) : QUrl();
    if (!isReachable(target, KivTransportUrlKind::http)) {
        throw NetworkError(NetworkError::Kind::http, u"redirect without a usable address"_s);
    }
    if (!isSameOrigin(request.url, target)) {
        request.headers.remove(u"Cookie");
    }
    return {.url = target, .headers = std::move(request.headers)};
}

} // namespace

HttpResponse::HttpResponse(HttpHead head, std::shared_ptr<HttpExchange> exchange)
    : HttpHead(std::move(head)), _exchange(std::move(exchange)) {}

Task<std::optional<QByteArray>> HttpResponse::readChunk() const {
    return _exchange->readChunk();
}

Task<QByteArray> HttpResponse::readAll() const {
    return _exchange->readAll();
}

HttpClient::HttpClient(Clock& clock, QByteArray extraRootsPem)
    : _clock(clock), _extraRootsPem(std::move(extraRootsPem)) {}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
    if (!isReachable(request.url, KivTransportUrlKind::http)) {
        throw Error(u"The address is not an http or https address"_s);
    }
    request.headers.requireSingleLines();

    const auto exchange = std::make_shared<HttpExchange>(_managerWithRoom(), _clock, request.timeouts);
    // The bound is inclusive: the original request and five redirects make six sends. If the sixth
    // answer is again a redirect, the loop ends and the error below is thrown.
    for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        HttpHead head = co_await exchange->send(_wireFormOf(request), request);
        if (!request.followRedirects || !isRedirect(request, head.statusCode)) {
            // Called just for the head that is handed out; a redirect that is followed skips it,
            // so the limit on the head is not ended early.
            exchange->acceptHead();
            co_return HttpResponse(std::move(head), exchange);
        }
        request = redirected(std::move(request), head);
    }
    throw NetworkError(NetworkError::Kind::http, u"too many redirects"_s);
}

Task<HttpReply> HttpClient::fetch(HttpRequest request) {
    const HttpResponse response = co_await send(std::move(request));
    QByteArray body = co_await response.readAll();
    // Copies only the `HttpHead` part of the response. The exchange is released with `response`
    // when this coroutine ends.
    co_return HttpReply{response, std::move(body)};
}

// Without extra roots Qt's default configuration is returned as it is. Otherwise the platform's
// roots are loaded on the first such call and kept for the whole process.
QSslConfiguration HttpClient::tlsConfigurationFor(QList<QSslCertificate> extraRoots) {
#ifdef QUORVIA_LOCAL_SERVICES
    extraRoots += QSslCertificate::fromData(BuildSettings::current().extraTrustedRoot);
#endif
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!extraRoots.isEmpty()) {
        // Naming any root stops Qt from loading the platform's on demand, so those are named too.
        static const QList<QSslCertificate> platformRoots = QSslConfiguration::systemCaCertificates();
        configuration.setCaCertificates(platformRoots + extraRoots);
    }
    return configuration;
}

QSslConfiguration HttpClient::tlsConfiguration() const {
    // An empty list also counts as read, so the PEM text is parsed once at most.
    if (!_extraRoots) {
        _extraRoots = _extraRootsPem.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromData(_extraRootsPem);
    }
    return tlsConfigurationFor(*_extraRoots);
}

// A manager opens six connections to a host and queues further requests, whose time limits run meanwhile. With only
// one, six long uploads would make every API call time out.
std::shared_ptr<QNetworkAccessManager> HttpClient::_managerWithRoom() {
    // The pool holds one reference and each exchange another, so a count of 7 means six exchanges.
    // The parameter must stay a reference, as a copy would count itself. A response that is kept
    // occupies its place until it is dropped.
    const auto exchangesOf = [](const auto& manager) { return manager.use_count() - 1; };
    for (const auto& manager : _managers) {
        if (exchangesOf(manager) < kConnectionsPerManager) {
            return manager;
        }
    }
    if (_managers.size() < kMaxManagers) {
        return _managers.emplace_back(std::make_shared<QNetworkAccessManager>());
    }
    // All eight managers have six or more exchanges, 48 at least, so the least busy one takes the
    // request and Qt may queue it.
    return *std::ranges::min_element(_managers, {}, exchangesOf);
}

QNetworkRequest HttpClient::_wireFormOf(const HttpRequest& request) const {
    QNetworkRequest wire(request.url);
    for (const auto& [name, value] : request.headers) {
        wire.setRawHeader(name.toLatin1(), value.toLatin1());
    }
    // `send` must see each redirect itself to count it, check its target and drop the cookie on a
    // change of origin.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt neither adds cookies from its jar nor stores any; a Cookie header set by the caller goes
    // out as given.
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The count in `_managerWithRoom` assumes a connection for each running request, which HTTP/2
    // would replace with streams on a shared one.
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    wire.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, kIdleConnectionSeconds);
    // `QUrl` keeps the scheme in lower case, so a plain comparison is enough.
    if (request.url.scheme() == u"https") {
        wire.setSslConfiguration(tlsConfiguration());
    }
    return wire;
}

} // namespace quorvia
