#include "features/auth/domain/enterprise_info.h"

#include "features/auth/domain/account_readers.h"

#include <QRegularExpression>
#include <QUrl>

namespace quorvia {
namespace {

using account::isSwitchedOn;
using account::trimmedText;

QStringList trimmedTexts(const Json& list) {
    QStringList texts;
    for (const Json& item : list.items()) {
        texts.append(trimmedText(item));
    }
    texts.removeAll(QString());
    return texts;
}

QStringList hostsIn(const Json& value) {
    static const QRegularExpression separator(uR"([,\s]+)"_s, QRegularExpression::UseUnicodePropertiesOption);
    QStringList hosts = trimmedTexts(value.isString() ? Json::arrayOf(value.textOr().split(separator)) : value);
    for (QString& host : hosts) {
        host = host.toLower();
    }
    hosts.removeDuplicates();
    return hosts;
}

Json nestedObject(const account::CandidateMaps& maps, Key name, Key alias) {
    return maps.find([=](const Json& map) { return map[name].isObject() || map[alias].isObject(); })
        .firstOf({name, alias});
}

bool describesRoutes(const Json& map) {
    return map["routes"].isArray() || map["pcRoutes"].isArray() || map["mobileWebRoutes"].isArray() ||
           map.contains("routeVersion") || map.contains("mobileWebRouteVersion");
}

KivRouteConfiguration routesIn(const Json& map, const EnterpriseInfo& info) {
    return KivRouteConfiguration::fromEnterpriseJson(map, {info.enterpriseId, info.apiUrl, info.uploadUrl});
}

} // namespace

EnterpriseWebEntry EnterpriseWebEntry::fromJson(const Json& map) {
    EnterpriseWebEntry entry{
        .enabled = isSwitchedOn(map["enabled"]),
        .url = trimmedText(map["url"]),
        .allowedHosts = hostsIn(map["allowedHosts"]),
        .updatedAt = trimmedText(map["updatedAt"]),
    };
    if (const QString prompt = trimmedText(map["prompt"]); !prompt.isEmpty()) {
        entry.prompt = prompt;
    }
    return entry;
}

Json EnterpriseWebEntry::toJson() const {
    return Json::object({
        {"enabled", enabled},
        {"url", url},
        {"allowedHosts", Json::arrayOf(allowedHosts)},
        {"prompt", prompt},
        {"updatedAt", updatedAt},
    });
}

bool EnterpriseWebEntry::hasValidHttpsUrl() const {
    const QUrl address(trim(url));
    return !enabled || (address.isValid() && address.scheme() == u"https" && !address.host().isEmpty() &&
                        address.userInfo().isEmpty() && !address.hasFragment());
}

PcUpdatePolicy PcUpdatePolicy::fromJson(const Json& map) {
    return {
        .enabled = isSwitchedOn(map["enabled"]),
        .forced = isSwitchedOn(map["forced"]),
        .minVersion = trimmedText(map["minVersion"]),
        .latestVersion = trimmedText(map["latestVersion"]),
        .downloadUrl = trimmedText(map["downloadUrl"]),
        .content = trimmedText(map["content"]),
        .updatedAt = trimmedText(map["updatedAt"]),
    };
}

Json PcUpdatePolicy::toJson() const {
    return Json::object({
        {"enabled", enabled},
        {"forced", forced},
        {"minVersion", minVersion},
        {"latestVersion", latestVersion},
        {"downloadUrl", downloadUrl},
        {"content", content},
        {"updatedAt", updatedAt},
    });
}

bool PcUpdatePolicy::configured() const {
    return enabled && !minVersion.isEmpty() && !latestVersion.isEmpty();
}

bool PcUpdatePolicy::appliesTo(const QString& version) const {
    return configured() && compareSemanticVersions(version, minVersion) < 0;
}

EnterpriseInfo EnterpriseInfo::fromJson(const Json& data, const QString& requestedEnterpriseId) {
    const account::CandidateMaps maps(data);
    EnterpriseInfo info{
        .enterpriseId =
            maps.text({"enterpriseId", "enterprise_id", "companyId", "company_id", "id"}, requestedEnterpriseId),
        .name = maps.text({"name", "enterpriseName", "companyName", "company_name"}),
        .apiUrl =
            maps.text({"apiUrl", "apiURL", "api_url", "baseUrl", "base_url", "apiBaseUrl", "serviceUrl", "serverUrl"}),
        .uploadUrl = maps.text({"uploadUrl", "uploadURL", "upload_url", "resUrl", "res_url", "resourceUrl",
                                "resource_url", "resourceBaseUrl"}),
        .webOnly = isSwitchedOn(maps.text({"webOnly", "web_only"})),
        .logoUrl = maps.text({"logoUrl", "logo", "avatar"}),
        .description = maps.text({"description", "companyInfo", "enterpriseInfo", "content", "intro", "remark"}),
        .imageUrls = maps.textList({"imageUrls", "images", "pics", "banners", "imageUrl", "image"}),
        .webEntry = EnterpriseWebEntry::fromJson(nestedObject(maps, "webEntry", "web_entry")),
        .pcUpdate = PcUpdatePolicy::fromJson(nestedObject(maps, "pcUpdate", "pc_update")),
    };
    if (!info.webOnly) {
        const Json routes = maps.find(describesRoutes);
        info.routeConfiguration = routesIn(routes.isObject() ? routes : data, info);
    }
    return info;
}

EnterpriseInfo EnterpriseInfo::fromStoredJson(const Json& map) {
    EnterpriseInfo info{
        .enterpriseId = map["enterpriseId"].textOr(),
        .name = map["name"].textOr(),
        .apiUrl = map["apiUrl"].textOr(),
        .uploadUrl = map["uploadUrl"].textOr(),
        .webOnly = isSwitchedOn(map["webOnly"]),
        .logoUrl = map["logoUrl"].textOr(),
        .description = map["description"].textOr(),
        .imageUrls = trimmedTexts(map["imageUrls"]),
        .webEntry = EnterpriseWebEntry::fromJson(map["webEntry"]),
        .pcUpdate = PcUpdatePolicy::fromJson(map["pcUpdate"]),
    };
    if (!info.webOnly) {
        const Json& routes = map["routeConfiguration"];
        info.routeConfiguration = routes.isObject() ? KivRouteConfiguration::fromJson(routes) : routesIn(map, info);
    }
    return info;
}

std::optional<EnterpriseInfo> EnterpriseInfo::decode(const QString& text) {
    const Json map = Json::parse(text);
    return map.isObject() ? std::optional(fromStoredJson(map)) : std::nullopt;
}

QString EnterpriseInfo::encode() const {
    const Json map = Json::object({
        {"enterpriseId", enterpriseId},
        {"name", name},
        {"apiUrl", apiUrl},
        {"uploadUrl", uploadUrl},
        {"webOnly", webOnly},
        {"logoUrl", logoUrl},
        {"description", description},
        {"imageUrls", Json::arrayOf(imageUrls)},
        {"webEntry", webEntry.toJson()},
        {"pcUpdate", pcUpdate.toJson()},
        {"routeConfiguration", routeConfiguration ? routeConfiguration->toJson() : Json()},
    });
    return map.encode();
}

EnterpriseInfo EnterpriseInfo::copyWith(const EnterpriseProfile& profile) const {
    EnterpriseInfo copy = *this;
    copy.name = profile.name;
    copy.logoUrl = profile.logoUrl;
    copy.description = profile.description;
    copy.imageUrls = profile.imageUrls;
    return copy;
}

QString EnterpriseInfo::displayName() const {
    return name.isEmpty() ? u"企业 "_s + enterpriseId : name;
}

QString EnterpriseInfo::displayDescription() const {
    return isBlank(description) ? u"该企业已提交企业信息，成为Quorvia企业用户。"_s : trim(description);
}

} // namespace quorvia
