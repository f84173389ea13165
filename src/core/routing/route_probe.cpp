#include "core/routing/route_probe.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/text.h"
#include "core/network/tls_trust.h"

#include <algorithm>
#include <tuple>

namespace quorvia {
namespace {

Task<bool> answersWell(std::shared_ptr<HttpClient> client, QUrl healthUrl) {
    // Failing API calls wait for the probes, so a body that stalls must not hold them for ever.
    const HttpResponse response =
        co_await client->send({.url = healthUrl,
                               .headers = {{u"Cache-Control"_s, u"no-cache"_s}},
                               .timeouts = {.head = KivHttpRouteProbe::kTimeout, .gap = KivHttpRouteProbe::kTimeout}});
    while (co_await response.readChunk()) {
    }
    co_return response.statusCode >= 200 && response.statusCode < 400;
}

Task<bool> answersWellUnderEitherTrust(QUrl healthUrl, Clock* clock) {
    std::shared_ptr<HttpClient> fallback;
    try {
        co_return co_await answersWell(std::make_shared<HttpClient>(*clock), healthUrl);
    } catch (const std::exception& failure) {
        fallback = WindowsBootstrapTrust::httpClientForCertificateFailure(failure, *clock);
    }
    co_return fallback&& co_await answersWell(fallback, healthUrl);
}

Task<std::optional<KivRouteProbeResult>> probeWithin(KivRouteEndpoint route, Clock* clock,
                                                     std::optional<Duration> deadline) {
    const Task<KivRouteProbeResult> probe = KivHttpRouteProbe::probe(std::move(route), clock);
    if (!deadline) {
        co_return co_await probe;
    }
    try {
        const KivRouteProbeResult result = co_await withTimeout(probe, *deadline, *clock);
        co_return result.latencyMs < toMilliseconds(*deadline) ? std::optional(result) : std::nullopt;
    } catch (const TimeoutException&) {
        co_return std::nullopt;
    }
}

} // namespace

Task<KivRouteProbeResult> KivHttpRouteProbe::probe(KivRouteEndpoint route, Clock* clock) {
    if (route.healthUrl.isEmpty()) {
        co_return {.route = std::move(route), .healthy = true};
    }
    const Duration start = clock->elapsed();
    bool healthy = false;
    try {
        healthy = co_await answersWellUnderEitherTrust(QUrl(route.healthUrl), clock);
    } catch (const std::exception&) {
        healthy = false;
    }
    co_return {.route = std::move(route), .healthy = healthy, .latencyMs = toMilliseconds(clock->elapsed() - start)};
}

Task<std::vector<KivRouteProbeResult>> KivHttpRouteProbe::probeAll(std::vector<KivRouteEndpoint> routes, Clock* clock,
                                                                   std::optional<Duration> deadline) {
    std::vector<Task<std::optional<KivRouteProbeResult>>> probes;
    for (KivRouteEndpoint& route : routes) {
        probes.push_back(probeWithin(std::move(route), clock, deadline));
    }
    std::vector<KivRouteProbeResult> results;
    for (const auto& probe : probes) {
        if (std::optional<KivRouteProbeResult> result = co_await probe) {
            results.push_back(std::move(*result));
        }
    }
    co_return results;
}

std::optional<KivRouteProbeResult> bestHealthyOf(std::vector<KivRouteProbeResult> results,
                                                 const std::optional<QString>& preferredRouteId) {
    std::erase_if(results, [](const KivRouteProbeResult& result) { return !result.healthy; });
    const auto best = std::ranges::min_element(results, {}, [&preferredRouteId](const KivRouteProbeResult& result) {
        return std::tuple(result.route.routeId != preferredRouteId, result.route.priority, result.latencyMs);
    });
    return best == results.end() ? std::nullopt : std::optional(*best);
}

} // namespace quorvia
