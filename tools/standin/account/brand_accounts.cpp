#include "standin/account/brand_accounts.h"

#include "standin/server.h"

namespace standin {

BrandAccounts::BrandAccounts(Server& server) : _world(server.world()) {
    Router& router = server.router();
    router.openApi().get("/tlogin/brand/properties.tio_x", this, &BrandAccounts::_properties);
    router.api().get("/user/brandAccount/bindings.tio_x", this, &BrandAccounts::_list);
    for (const QString provider : {"huawei", "honor", "oppo", "vivo"}) {
        router.api().post("/user/" + provider + "/unbind.tio_x", [this, provider](const Call& call) {
            require(_bindings.erase({call.userId(), provider}) > 0, "尚未绑定该品牌账号");
            return Reply::ok();
        });
    }
}

void BrandAccounts::bind(Id accountId, const QString& provider, const QString& maskedAccount) {
    _bindings[{accountId, provider}] = {maskedAccount, _world.now()};
}

Reply BrandAccounts::_properties(const Call&) const {
    QJsonObject providers;
    for (const QString& provider : enabled) {
        providers[provider] = QJsonObject{{"enabled", true}};
    }
    return Reply::ok(QJsonObject{{"visible", visible}, {"appleVisible", false}, {"providers", providers}});
}

Reply BrandAccounts::_list(const Call& call) const {
    QJsonArray providers;
    for (const QString& provider : enabled) {
        QJsonObject entry{{"provider", provider}, {"enabled", true}, {"bound", false}};
        if (const auto binding = _bindings.find({call.userId(), provider}); binding != _bindings.end()) {
            entry["bound"] = true;
            entry["maskedAccount"] = binding->second.maskedAccount;
            entry["boundAt"] = binding->second.since.toLocalTime().toString("yyyy-MM-dd HH:mm");
        }
        providers.append(entry);
    }
    return Reply::ok(QJsonObject{{"visible", visible}, {"providers", providers}});
}

} // namespace standin
