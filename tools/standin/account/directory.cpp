#include "standin/account/directory.h"

#include "standin/server.h"

#include <QJsonDocument>

namespace standin {
namespace {

QJsonArray routesOf(const Enterprise& enterprise) {
    QJsonArray routes;
    for (const Listener* listener : enterprise.listeners) {
        const qsizetype number = routes.size() + 1;
        routes.append(QJsonObject{
            {"id", QString("route-%1").arg(number)},
            {"name", QString("线路%1").arg(number)},
            {"apiUrl", listener->url()},
            {"resourceUrl", listener->url()},
            {"healthUrl", listener->healthUrl()},
            {"priority", number * 10},
        });
    }
    return routes;
}

} // namespace

Directory::Directory(Server& server) : _world(server.world()) {
    Router& router = server.router();
    router.root().get("/api/company/searchById", this, &Directory::_lookUp);
    router.api().get("/collaboration/profile.tio_x", this, &Directory::_profile);
    router.api().post("/collaboration/profileUpdate.tio_x", this, &Directory::_updateProfile);
}

void Directory::forceUpdate(const QString& enterpriseId, const QString& version, const QString& downloadUrl) {
    listing(enterpriseId)["pcUpdate"] = QJsonObject{
        {"enabled", true},
        {"forced", true},
        {"minVersion", version},
        {"latestVersion", version},
        {"downloadUrl", downloadUrl},
        {"content", "提升了连接的稳定性，修复了若干问题。"},
    };
}

void Directory::addWebOnly(const QString& enterpriseId, const QString& name, const QString& url) {
    _world.addEnterprise({.id = enterpriseId, .name = name});
    listing(enterpriseId) = {{"webOnly", true}, {"webEntry", QJsonObject{{"enabled", true}, {"url", url}}}};
}

Reply Directory::_lookUp(const Call& call) {
    const Enterprise* enterprise = _world.findEnterprise(call.text("enterpriseId"));
    require(enterprise, "企业不存在，请核对企业号");
    QJsonObject entry{
        {"enterpriseId", enterprise->id},
        {"name", enterprise->name},
        {"logoUrl", enterprise->logo},
        {"description", enterprise->description},
    };
    if (!enterprise->listeners.isEmpty()) {
        entry["apiUrl"] = enterprise->listeners.first()->url();
        entry["uploadUrl"] = enterprise->listeners.first()->url();
        entry["routeProtocolVersion"] = 2;
        entry["routeVersion"] = enterprise->listeners.size();
        entry["routes"] = routesOf(*enterprise);
    }
    const QJsonObject& extras = listing(enterprise->id);
    for (auto member = extras.begin(); member != extras.end(); ++member) {
        entry[member.key()] = member.value();
    }
    return Reply::ok(entry);
}

Reply Directory::_profile(const Call& call) {
    const Enterprise& enterprise = call.enterprise();
    const auto pictures = _pictures.find(enterprise.id);
    if (pictures == _pictures.end()) {
        return Reply::ok(QJsonObject{{"configured", false}});
    }
    return Reply::ok(QJsonObject{
        {"configured", true},
        {"name", enterprise.name},
        {"logo", enterprise.logo},
        {"intro", enterprise.description},
        {"images", pictures->second},
    });
}

Reply Directory::_updateProfile(const Call& call) {
    require(call.user().privileged, "仅企业管理员可以修改企业资料");
    const QJsonDocument pictures = QJsonDocument::fromJson(call.text("images").toUtf8());
    require(pictures.isArray(), "参数格式不正确：images");
    Enterprise& enterprise = call.enterprise();
    enterprise.name = call.text("name");
    enterprise.logo = call.textOr("logo");
    enterprise.description = call.textOr("intro");
    _pictures[enterprise.id] = pictures.array();
    return _profile(call);
}

} // namespace standin
