#pragma once

#include "features/auth/data/account_calls.h"
#include "features/auth/domain/brand_account.h"

namespace quorvia {

/// The links between the account and the phone makers' account services. The desktop never creates one.
class BrandAccountCalls : public AccountCalls {
public:
    using AccountCalls::AccountCalls;

    Task<BrandAuthorizationProperties> brandAuthorizationProperties();
    Task<QList<BrandAccountProviderState>> brandAccountBindings();

    Task<> unbindHuaweiAccount() { return _submit(u"/user/huawei/unbind.tio_x"_s); }
    Task<> unbindHonorAccount() { return _submit(u"/user/honor/unbind.tio_x"_s); }
    Task<> unbindOppoAccount() { return _submit(u"/user/oppo/unbind.tio_x"_s); }
    Task<> unbindVivoAccount() { return _submit(u"/user/vivo/unbind.tio_x"_s); }
};

} // namespace quorvia
