#pragma once

#include "features/auth/data/brand_account_calls.h"
#include "features/auth/data/client_config_cache.h"
#include "features/auth/data/device_calls.h"
#include "features/auth/data/enterprise_directory.h"
#include "features/auth/data/profile_calls.h"
#include "features/auth/data/registration_calls.h"
#include "features/auth/data/saved_credentials.h"
#include "features/auth/data/session_calls.h"

#include <memory>

namespace quorvia {

/// The process's gateway to the account endpoints, by subject:
///
///     co_await repository.devices().approveDeviceLogin(requestNo);
///
/// Arguments are checked before any request, and a failed check is an `ApiException` with a text for the user.
class AuthRepository {
public:
    AuthRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<KivRouteEndpointManager> routes,
                   std::shared_ptr<KivBootstrapDomainManager> bootstrap);

    [[nodiscard]] const std::shared_ptr<ApiClient>& apiClient() const { return _api; }
    [[nodiscard]] const std::shared_ptr<SessionStore>& store() const { return _api->store(); }
    [[nodiscard]] const std::shared_ptr<KivRouteEndpointManager>& routeManager() const { return _routes; }
    [[nodiscard]] const std::shared_ptr<KivBootstrapDomainManager>& bootstrapManager() const { return _bootstrap; }

    [[nodiscard]] ClientConfigCache& clientConfig() const { return *_clientConfig; }
    [[nodiscard]] EnterpriseDirectory& enterprises() const { return *_enterprises; }
    [[nodiscard]] SessionCalls& sessions() const { return *_sessions; }
    [[nodiscard]] SavedCredentials& credentials() const { return *_credentials; }
    [[nodiscard]] DeviceCalls& devices() const { return *_devices; }
    [[nodiscard]] ProfileCalls& profile() const { return *_profile; }
    [[nodiscard]] RegistrationCalls& registration() const { return *_registration; }
    [[nodiscard]] BrandAccountCalls& brandAccounts() const { return *_brandAccounts; }

private:
    std::shared_ptr<ApiClient> _api;
    std::shared_ptr<KivRouteEndpointManager> _routes;
    std::shared_ptr<KivBootstrapDomainManager> _bootstrap;
    std::shared_ptr<ClientConfigCache> _clientConfig;
    std::shared_ptr<EnterpriseDirectory> _enterprises;
    std::shared_ptr<SessionCalls> _sessions;
    std::shared_ptr<SavedCredentials> _credentials;
    std::shared_ptr<DeviceCalls> _devices;
    std::shared_ptr<ProfileCalls> _profile;
    std::shared_ptr<RegistrationCalls> _registration;
    std::shared_ptr<BrandAccountCalls> _brandAccounts;
};

} // namespace quorvia
