#include "features/auth/data/auth_repository.h"

namespace quorvia {

AuthRepository::AuthRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<KivRouteEndpointManager> routes,
                               std::shared_ptr<KivBootstrapDomainManager> bootstrap)
    : _api(std::move(api)),
      _routes(std::move(routes)),
      _bootstrap(std::move(bootstrap)),
      _clientConfig(std::make_shared<ClientConfigCache>(_api, _routes)),
      _enterprises(std::make_shared<EnterpriseDirectory>(_api, _routes, _bootstrap, _clientConfig)),
      _sessions(std::make_shared<SessionCalls>(_api)),
      _credentials(std::make_shared<SavedCredentials>(_api)),
      _devices(std::make_shared<DeviceCalls>(_api)),
      _profile(std::make_shared<ProfileCalls>(_api, _sessions)),
      _registration(std::make_shared<RegistrationCalls>(_api)),
      _brandAccounts(std::make_shared<BrandAccountCalls>(_api)) {}

} // namespace quorvia
