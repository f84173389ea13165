#include "core/network/api/api_transport.h"

#include "base/clock.h"
#include "base/form.h"
#include "base/json.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api/cookie_store.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"
#include "core/network/network_error.h"
#include "core/network/route_observer.h"
#include "core/network/tls_trust.h"

#include <algorithm>
#include <optional>

namespace quorvia {
namespace {

struct Failure {
    QString typeName;
    QString text;
    std::exception_ptr forCaller;
};

/// Called while the failure is being handled.
Failure describe(const std::exception& failure) {
    return {.typeName = failureTypeName(failure),
            .text = errorText(failure),
            .forCaller = isRecoverableNetworkError(failure) ? std::make_exception_ptr(ApiException::connectionFailure())
                                                            : std::current_exception()};
}

LogEvent eventOf(const Failure& failure) {
    return {.result = u"error"_s, .message = failure.text};
}

LogEvent eventOf(const HttpHead& head) {
    return {.result = head.statusCode >= 200 && head.statusCode < 400 ? u"success"_s : u"error"_s,
            .details = Json::object({{"statusCode", head.statusCode}})};
}

/// The values of a query are left out: they hold codes, account names and search words.
void logRequest(const HttpRequest& request, qint64 durationMs, LogEvent event) {
    const Json queryKeys = Json::arrayOf(queryOf(request.url).fields(), &Form::Field::first);
    event.details.merge(
        Json::object({{"durationMs", durationMs}, {"queryKeys", queryKeys}, {"host", request.url.host()}}));
    const QString method = request.method == HttpMethod::get ? u"GET "_s : u"POST "_s;
    KivOperationLog::record(u"http"_s, method + request.url.path(), event);
}

} // namespace

bool isDiagnosticsTransportPath(const QString& path) {
    static constexpr QStringView kEndings[] = {u"/sys/errlog", u"/sys/errlog.tio_x", u"/api/operation-log",
                                               u"/api/operation-log/batch"};
    const QString lower = trim(path).toLower();
    return std::ranges::any_of(kEndings, [&lower](QStringView ending) { return lower.endsWith(ending); });
}

ApiTransport::ApiTransport(std::shared_ptr<CookieStore> cookies, Clock& clock)
    : _cookies(std::move(cookies)), _clock(clock), _client(createKivHttpClient(clock)) {}

Task<HttpResponse> ApiTransport::send(ApiRequest apiRequest, SendPolicy policy) {
    const Duration start = _clock.elapsed();
    const HttpRequest& request = apiRequest.http;
    std::optional<HttpResponse> response;
    Failure failure;
    try {
        response = co_await _sendWithFallback(request, policy.replayable);
    } catch (const std::exception& reason) {
        failure = describe(reason);
    }
    const qint64 durationMs = toMilliseconds(_clock.elapsed() - start);

    if (!isDiagnosticsTransportPath(request.url.path())) {
        if (const auto observer = policy.observeRouteHealth ? _routeObserver.lock() : nullptr) {
            co_await (response ? observer->onApiResponse(request.url, response->statusCode, durationMs)
                               : observer->onApiException(request.url, failure.typeName));
        }
        logRequest(request, durationMs, response ? eventOf(*response) : eventOf(failure));
    }
    if (!response) {
        std::rethrow_exception(failure.forCaller);
    }
    co_await _cookies->capture(response->headers.value(u"Set-Cookie").value_or(QString()), apiRequest.cookieClears);
    co_return *response;
}

Task<HttpResponse> ApiTransport::_sendWithFallback(HttpRequest request, bool replayable) {
    try {
        co_return co_await _client->send(request);
    } catch (const std::exception& failure) {
        const bool mayReplay = replayable && !_usesFallback;
        auto fallback = mayReplay ? WindowsBootstrapTrust::httpClientForCertificateFailure(failure, _clock) : nullptr;
        if (!fallback) {
            throw;
        }
        _client = std::move(fallback);
        _usesFallback = true;
    }
    co_return co_await _client->send(std::move(request));
}

} // namespace quorvia
