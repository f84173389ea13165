#include "features/auth/data/brand_account_calls.h"

namespace quorvia {

Task<BrandAuthorizationProperties> BrandAccountCalls::brandAuthorizationProperties() {
    co_return BrandAuthorizationProperties::fromResponse(co_await _api->getJson(u"/tlogin/brand/properties.tio_x"_s));
}

Task<QList<BrandAccountProviderState>> BrandAccountCalls::brandAccountBindings() {
    co_return brandAccountBindingListFromResponse(co_await _api->getJson(u"/user/brandAccount/bindings.tio_x"_s));
}

} // namespace quorvia
