#include "features/auth/data/client_config_cache.h"

#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/network/connection_admission.h"
#include "core/network/network_error.h"
#include "core/routing/route_endpoint_manager.h"
#include "features/auth/domain/account_readers.h"
#include "features/auth/domain/auth_errors.h"
#include "features/auth/domain/enterprise_info.h"

namespace quorvia {
namespace {

const QString kConfigKey = u"kiv.client.config"_s;
const QString kFetchedAtKey = u"kiv.client.config.fetchedAt"_s;
const QString kOwnerKey = u"kiv.client.config.enterpriseId"_s;
constexpr qint64 kFreshForMs = 300'000;
constexpr Duration kWindowSpacing = 2s;

bool lacksEndpoint(const std::exception& failure) {
    const auto* refusal = dynamic_cast<const ApiException*>(&failure);
    return refusal &&
           (refusal->statusCode == 404 || refusal->statusCode == 405 || refusal->code == 404 || refusal->code == 405);
}

} // namespace

ClientConfigCache::ClientConfigCache(std::shared_ptr<ApiClient> api, std::shared_ptr<KivRouteEndpointManager> routes)
    : AccountCalls(std::move(api)), _routes(std::move(routes)) {}

Task<Json> ClientConfigCache::fetchClientConfig(std::stop_token stop) {
    const QString enterpriseId = co_await _cachedEnterpriseId();
    if (std::exchange(_fetchedEnterpriseId, enterpriseId) != enterpriseId) {
        _fetch.forget();
    }
    co_return co_await unlessStopped(_fetch.run([&] { return _fetchClientConfigOnce(enterpriseId, stop); }), stop);
}

Task<Json> ClientConfigCache::cachedClientConfig() {
    const Json stored = Json::parse(co_await _storedText(kConfigKey));
    co_return stored.isObject() ? stored : Json::object();
}

Task<RegistrationOptions> ClientConfigCache::registrationOptions(bool forceRefresh, std::stop_token stop) {
    Json configuration = co_await cachedClientConfig();
    const QString enterpriseId = co_await _cachedEnterpriseId();
    const bool isOurs = !enterpriseId.isEmpty() && enterpriseId == co_await _storedText(kOwnerKey);
    const qint64 fetchedAt = (co_await _store->readInt(kFetchedAtKey)).value_or(0);

    if (!forceRefresh && isOurs && configuration.size() > 0) {
        const bool fresh = fetchedAt > 0 && fetchedAt > _api->clock().nowMs() - kFreshForMs;
        if (!fresh) {
            fetchClientConfig().ignoreFailure();
        }
        KivLocalDiagnostics::record(u"client_config_cache_used"_s, {.details = Json::object({{"fresh", fresh}})});
    } else {
        try {
            configuration = co_await fetchClientConfig(stop);
        } catch (const std::exception&) {
            throw ClientConfigurationUnavailableException(std::current_exception());
        }
    }
    if (configuration.size() == 0) {
        throw ClientConfigurationUnavailableException();
    }
    co_return RegistrationOptions::fromClientConfig(configuration);
}

Task<QString> ClientConfigCache::_cachedEnterpriseId() {
    const std::optional<EnterpriseInfo> stored =
        EnterpriseInfo::decode(co_await _storedText(account_keys::kEnterprise));
    co_return stored ? stored->enterpriseId : QString();
}

Task<Json> ClientConfigCache::_fetchClientConfigOnce(QString enterpriseId, std::stop_token stop) {
    const Duration startedAt = _api->clock().elapsed();
    co_await unlessStopped(_waitForWindowsClientConfigAdmission(), stop);
    KivLocalDiagnostics::record(u"client_config_started"_s);
    const Json reply = co_await _withRegistrationProperties(co_await _requestSwitches(startedAt, stop), stop);
    if (enterpriseId == co_await _cachedEnterpriseId()) {
        co_await _adopt(reply, enterpriseId);
    }
    _recordEnd(u"success"_s, startedAt);
    co_return reply;
}

Task<> ClientConfigCache::_waitForWindowsClientConfigAdmission() {
    const Duration wait = co_await KivWindowsConnectionAdmission::reserveSlot(kWindowSpacing);
    if (wait > 0s) {
        KivLocalDiagnostics::record(u"client_config_windows_admission_wait"_s,
                                    {.details = Json::object({{"delayMs", toMilliseconds(wait)}})});
        co_await _api->clock().delay(wait);
    }
}

Task<Json> ClientConfigCache::_requestSwitches(Duration startedAt, std::stop_token stop) {
    Json details;
    try {
        co_return co_await _api->getJson(u"/app/getClientConfNew"_s, {.maximumAttempts = 1, .stop = stop});
    } catch (const std::exception& failure) {
        details.set("primaryErrorType", failureTypeName(failure));
        if (!lacksEndpoint(failure)) {
            _recordEnd(u"error"_s, startedAt, details.set("legacyFallback", false));
            throw;
        }
    }
    try {
        co_return co_await _api->getJson(u"/app/getClientConf"_s, {.maximumAttempts = 1, .stop = stop});
    } catch (const std::exception& failure) {
        _recordEnd(u"error"_s, startedAt,
                   details.set("fallbackErrorType", failureTypeName(failure)).set("legacyFallback", true));
        throw;
    }
}

Task<Json> ClientConfigCache::_withRegistrationProperties(Json reply, std::stop_token stop) {
    try {
        const Json properties =
            (co_await _api->getJson(u"/register/properties.tio_x"_s, {.maximumAttempts = 1, .stop = stop}))["data"];
        co_return properties.isObject() ? mergeRegistrationProperties(reply, properties) : reply;
    } catch (const std::exception&) {
        co_return reply;
    }
}

Task<> ClientConfigCache::_adopt(Json reply, QString enterpriseId) {
    // Changed together, so that the switches are never seen under another enterprise's name.
    std::vector writes{_store->writeString(kConfigKey, reply.encode()),
                       _store->writeInt(kFetchedAtKey, _api->clock().nowMs())};
    if (!enterpriseId.isEmpty()) {
        writes.push_back(_store->writeString(kOwnerKey, enterpriseId));
    }
    const QString resourceServer = account::firstText(reply["data"], {"res_server", "resServer"});
    if (!resourceServer.isEmpty() && !_routes->activeRoute() && _api->apiBaseUrl()) {
        writes.push_back(_api->configure(*_api->apiBaseUrl(), resourceServer));
    }
    co_await whenAll(writes);
}

Task<> ClientConfigCache::_recordEnd(QString result, Duration startedAt, Json details) {
    const qint64 durationMs = toMilliseconds(_api->clock().elapsed() - startedAt);
    return KivLocalDiagnostics::record(u"client_config_finished"_s,
                                       {result, Json::object({{"durationMs", durationMs}}).merge(details)});
}

} // namespace quorvia
