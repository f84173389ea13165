#pragma once

#include "base/async.h"
#include "features/auth/data/account_calls.h"
#include "features/auth/domain/registration_options.h"

namespace quorvia {

class KivRouteEndpointManager;

/// The enterprise's client configuration, fetched with its registration properties and kept in the preferences.
class ClientConfigCache : public AccountCalls {
public:
    ClientConfigCache(std::shared_ptr<ApiClient> api, std::shared_ptr<KivRouteEndpointManager> routes);

    /// Callers share a running fetch, as long as the enterprise is the same. A stop ends the fetch that it started,
    /// and only the wait of a caller who shares one.
    Task<Json> fetchClientConfig(std::stop_token stop = {});
    /// An empty object when nothing usable is stored. It may be another enterprise's.
    Task<Json> cachedClientConfig();
    /// Fails with `ClientConfigurationUnavailableException`, and with `Cancelled` at the stop.
    Task<RegistrationOptions> registrationOptions(bool forceRefresh = false, std::stop_token stop = {});

private:
    Task<QString> _cachedEnterpriseId();
    Task<Json> _fetchClientConfigOnce(QString enterpriseId, std::stop_token stop);
    Task<> _waitForWindowsClientConfigAdmission();
    Task<Json> _requestSwitches(Duration startedAt, std::stop_token stop);
    Task<Json> _withRegistrationProperties(Json reply, std::stop_token stop);
    Task<> _adopt(Json reply, QString enterpriseId);
    Task<> _recordEnd(QString result, Duration startedAt, Json details = {});

    std::shared_ptr<KivRouteEndpointManager> _routes;
    SingleFlight<Json> _fetch;
    QString _fetchedEnterpriseId;
};

} // namespace quorvia
