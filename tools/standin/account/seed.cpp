#include "standin/account/seed.h"

#include "standin/account/brand_accounts.h"
#include "standin/account/devices.h"
#include "standin/account/registration.h"
#include "standin/account/sms.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "standin/server.h"
#include "standin/services/bootstrap.h"

namespace standin {

void seedAccountDetails(Server& server) {
    server.family<Bootstrap>().manifest.defaultEnterpriseId = server.world().enterprise().id;
    server.family<Devices>().protection = true;
    const Account& user = server.world().account(kFirstDemoUid);
    server.family<BrandAccounts>().bind(user.id, "huawei", maskedPhone(user.phone));
}

Enterprise& seedSecondEnterprise(Server& server) {
    Enterprise& enterprise = server.addEnterprise("660318", "青禾物流");
    server.family<Registration>().rules(enterprise.id) = {
        .type = RegistrationRules::Type::Phone, .identityCheck = RegistrationRules::IdentityCheck::ThreeFactor};
    return enterprise;
}

} // namespace standin
