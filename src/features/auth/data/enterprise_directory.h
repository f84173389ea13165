#pragma once

#include "features/auth/data/account_calls.h"
#include "features/auth/data/login_admission.h"
#include "features/auth/domain/enterprise_info.h"

#include <functional>

namespace quorvia {

class ClientConfigCache;
class KivBootstrapDomainManager;
class KivRouteEndpointManager;

/// Looks an enterprise up by its code, puts its routes into force, and keeps it with its profile.
class EnterpriseDirectory : public AccountCalls {
public:
    EnterpriseDirectory(std::shared_ptr<ApiClient> api, std::shared_ptr<KivRouteEndpointManager> routes,
                        std::shared_ptr<KivBootstrapDomainManager> bootstrap,
                        std::shared_ptr<ClientConfigCache> clientConfig);

    /// Once `isWanted` answers false, the enterprise is still answered, but nothing more is applied or stored. The
    /// watch hears when an address did not answer and the next is tried, and its stop ends the lookup at once.
    Task<EnterpriseInfo> resolveEnterprise(QString code, std::function<bool()> isWanted = nullptr,
                                           LoginWatch watch = {});
    /// None when nothing is stored, or what is stored cannot be read or applied.
    Task<std::optional<EnterpriseInfo>> restoreEnterpriseFromCache();
    /// Also removes the addresses, the session and the cookie.
    Task<> clearEnterprise();

    /// Answers the enterprise unchanged when the server has no profile for it.
    Task<EnterpriseInfo> fetchEnterpriseProfile(EnterpriseInfo info, std::function<bool()> isWanted = nullptr);
    Task<EnterpriseInfo> saveEnterpriseProfile(EnterpriseInfo edited, std::function<bool()> isWanted = nullptr);
    Task<EnterpriseInfo> saveEnterpriseLocalOverride(EnterpriseInfo info);

private:
    Task<Json> _lookUp(QString code, LoginWatch watch);
    Task<> _forgetSignInUnlessAt(QString enterpriseId);
    Task<> _applyEnterpriseRoute(EnterpriseInfo info);
    Task<> _storeEnterprise(EnterpriseInfo info);
    Task<> _rememberEnterprise(EnterpriseInfo info);

    std::shared_ptr<KivRouteEndpointManager> _routes;
    std::shared_ptr<KivBootstrapDomainManager> _bootstrap;
    std::shared_ptr<ClientConfigCache> _clientConfig;
};

} // namespace quorvia
