#include "core/routing/route_models.h"

#include "base/clock.h"
#include "base/text.h"
#include "core/network/transport_url.h"

#include <QStringList>

#include <algorithm>

namespace quorvia {
namespace {

QString textOf(const Json& value, const QString& fallback = {}) {
    const QString text = trim(value.textOr());
    return text.isEmpty() || text == u"null" ? fallback : text;
}

qint64 integerOf(const Json& value, qint64 fallback = 0) {
    return parseInteger(value.textOr()).value_or(fallback);
}

int clampedOf(const Json& value, int fallback, qint64 lowest, qint64 highest) {
    return static_cast<int>(std::clamp(integerOf(value, fallback), lowest, highest));
}

int ttlSecondsOf(const Json& value) {
    return clampedOf(value, KivRouteConfiguration().ttlSeconds, 60, 86'400);
}

bool isSwitchedOff(const Json& value) {
    const QString text = textOf(value).toLower();
    return text == u"0" || text == u"false" || text == u"no" || text == u"off";
}

QString transportUrlOf(const Json& value, KivTransportUrlKind kind = KivTransportUrlKind::http) {
    return normalizeKivTransportBase(textOf(value), kind).value_or(QString());
}

std::vector<KivRouteEndpoint> routesOf(const Json& list) {
    std::vector<KivRouteEndpoint> routes;
    for (const Json& item : list.items()) {
        if (item.isObject()) {
            routes.push_back(KivRouteEndpoint::fromJson(item));
        }
    }
    return routes;
}

QStringList versionNumbersOf(const QString& version) {
    return trim(version).section(u'+', 0, 0).section(u'-', 0, 0).split(u'.');
}

} // namespace

KivRouteEndpoint KivRouteEndpoint::fromJson(const Json& json) {
    const KivRouteEndpoint defaults;
    return {
        .routeId = textOf(json.firstOf({"id", "routeId"})),
        .name = textOf(json["name"]),
        .apiUrl = transportUrlOf(json["apiUrl"]),
        .resourceUrl = transportUrlOf(json.firstOf({"resourceUrl", "uploadUrl", "resUrl"})),
        .wsUrl = transportUrlOf(json["wsUrl"], KivTransportUrlKind::websocket),
        .protocol = textOf(json["protocol"], defaults.protocol).toLower(),
        .priority = integerOf(json["priority"], defaults.priority),
        .weight = integerOf(json["weight"], defaults.weight),
        .region = textOf(json["region"]),
        .carrier = textOf(json["carrier"]),
        .enabled = !isSwitchedOff(json["enabled"]),
        .grayPercent = clampedOf(json["grayPercent"], defaults.grayPercent, 0, 100),
        .status = textOf(json["status"], defaults.status).toLower(),
        .healthUrl = transportUrlOf(json["healthUrl"]),
        .minClientVersion = textOf(json["minClientVersion"], defaults.minClientVersion),
    };
}

Json KivRouteEndpoint::toJson() const {
    return Json::object({
        {"id", routeId},
        {"name", name},
        {"apiUrl", apiUrl},
        {"resourceUrl", resourceUrl},
        {"uploadUrl", resourceUrl},
        {"wsUrl", wsUrl},
        {"protocol", protocol},
        {"priority", priority},
        {"weight", weight},
        {"region", region},
        {"carrier", carrier},
        {"enabled", enabled},
        {"grayPercent", grayPercent},
        {"status", status},
        {"healthUrl", healthUrl},
        {"minClientVersion", minClientVersion},
    });
}

bool KivRouteEndpoint::selectable() const {
    return enabled && status == u"active" && isKivHttpUrl(apiUrl) && isKivHttpUrl(resourceUrl) &&
           (wsUrl.isEmpty() || isKivWebSocketUrl(wsUrl)) && (healthUrl.isEmpty() || isKivHttpUrl(healthUrl));
}

bool KivRouteEndpoint::eligibleFor(const QString& clientVersion, const QString& installationId) const {
    return selectable() && compareSemanticVersions(clientVersion, minClientVersion) >= 0 &&
           stableRolloutBucket(installationId + u':' + routeId) < grayPercent;
}

KivRouteConfiguration KivRouteConfiguration::fromEnterpriseJson(const Json& reply, const RouteOwner& owner) {
    const bool forDesktop = integerOf(reply["pcRouteVersion"]) >= 1 && reply["pcRoutes"].isArray();
    const Json& list = forDesktop ? reply["pcRoutes"] : reply["routes"];
    KivRouteConfiguration configuration{
        .enterpriseId = owner.enterpriseId,
        .version = integerOf(forDesktop ? reply["pcRouteVersion"] : reply["routeVersion"]),
        .ttlSeconds = ttlSecondsOf(forDesktop ? reply["pcRouteTtlSeconds"] : reply["ttlSeconds"]),
        .protocolVersion = forDesktop
                               ? integerOf(reply["pcRouteProtocolVersion"], integerOf(reply["routeProtocolVersion"], 2))
                               : integerOf(reply["routeProtocolVersion"], 1),
        .routes = routesOf(list),
        .receivedAtMilliseconds = Clock::current().nowMs(),
    };
    std::erase_if(configuration.routes,
                  [](const KivRouteEndpoint& route) { return route.routeId.isEmpty() || !route.selectable(); });

    const bool explicitlyEmpty = list.isArray() && list.size() == 0 && configuration.isExplicitlyPaused();
    const KivRouteEndpoint legacy{.routeId = u"legacy-primary"_s,
                                  .name = u"原单线路入口"_s,
                                  .apiUrl = transportUrlOf(owner.apiUrl),
                                  .resourceUrl = transportUrlOf(owner.uploadUrl)};
    if (configuration.routes.empty() && !explicitlyEmpty && legacy.selectable()) {
        configuration.routes.push_back(legacy);
    }
    return configuration;
}

KivRouteConfiguration KivRouteConfiguration::fromJson(const Json& json) {
    return {
        .enterpriseId = textOf(json["enterpriseId"]),
        .version = integerOf(json.firstOf({"version", "routeVersion"})),
        .ttlSeconds = ttlSecondsOf(json["ttlSeconds"]),
        .protocolVersion = integerOf(json["protocolVersion"], 2),
        .routes = routesOf(json["routes"]),
        .receivedAtMilliseconds = integerOf(json["receivedAtMilliseconds"]),
        .requiresDedicatedSnapshot = json["requiresDedicatedSnapshot"].asBool() == true,
    };
}

Json KivRouteConfiguration::toJson() const {
    return Json::object({
        {"enterpriseId", enterpriseId},
        {"version", version},
        {"ttlSeconds", ttlSeconds},
        {"protocolVersion", protocolVersion},
        {"receivedAtMilliseconds", receivedAtMilliseconds},
        {"requiresDedicatedSnapshot", requiresDedicatedSnapshot},
        {"routes", Json::arrayOf(routes, &KivRouteEndpoint::toJson)},
    });
}

QString KivRouteConfiguration::encode() const {
    return toJson().encode();
}

bool KivRouteConfiguration::isExpired() const {
    return receivedAtMilliseconds > 0 && Clock::current().nowMs() - receivedAtMilliseconds > qint64{ttlSeconds} * 1000;
}

bool KivRouteConfiguration::isExplicitlyPaused() const {
    return routes.empty() && (requiresDedicatedSnapshot || (protocolVersion > 1 && version > 0));
}

int stableRolloutBucket(const QString& text) {
    // FNV-1a, 32 bits.
    quint32 hash = 2'166'136'261U;
    for (const char byte : text.toUtf8()) {
        hash = (hash ^ static_cast<quint8>(byte)) * 16'777'619U;
    }
    return static_cast<int>(hash % 100);
}

int compareSemanticVersions(const QString& a, const QString& b) {
    const QStringList left = versionNumbersOf(a);
    const QStringList right = versionNumbersOf(b);
    for (qsizetype index = 0; index < std::max(left.size(), right.size()); ++index) {
        const qint64 ours = parseInteger(left.value(index)).value_or(0);
        const qint64 theirs = parseInteger(right.value(index)).value_or(0);
        if (ours != theirs) {
            return ours < theirs ? -1 : 1;
        }
    }
    return 0;
}

} // namespace quorvia
