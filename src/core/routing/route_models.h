#pragma once

#include "base/json.h"

#include <QString>

#include <vector>

namespace quorvia {

/// One way to an enterprise's servers. Its addresses are normalised, and empty where they were unusable.
struct KivRouteEndpoint {
    QString routeId;
    QString name;
    QString apiUrl;
    QString resourceUrl;
    QString wsUrl; ///< Empty: the IM server is looked up through the API.
    QString protocol = QStringLiteral("auto");
    qint64 priority = 100; ///< Lower is preferred.
    qint64 weight = 100;   ///< Higher is preferred among routes of equal priority and latency.
    QString region;
    QString carrier;
    bool enabled = true;
    int grayPercent = 100; ///< The share of installations that may use the route.
    QString status = QStringLiteral("active");
    QString healthUrl; ///< Empty: the route counts as healthy without a probe.
    QString minClientVersion = QStringLiteral("2.0.0");

    /// Never fails: what is missing or malformed takes its default.
    [[nodiscard]] static KivRouteEndpoint fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;

    /// The route is usable at all.
    [[nodiscard]] bool selectable() const;
    /// This client may use the route.
    [[nodiscard]] bool eligibleFor(const QString& clientVersion, const QString& installationId) const;

    friend bool operator==(const KivRouteEndpoint&, const KivRouteEndpoint&) = default;
};

/// What an enterprise's reply says outside its route lists.
struct RouteOwner {
    QString enterpriseId;
    QString apiUrl; ///< With `uploadUrl`, the single route of an enterprise that lists none.
    QString uploadUrl;
};

/// An enterprise's set of routes.
struct KivRouteConfiguration {
    QString enterpriseId;
    qint64 version = 0; ///< 0: unversioned.
    int ttlSeconds = 600;
    qint64 protocolVersion = 2; ///< 1: a single legacy route; above: several.
    std::vector<KivRouteEndpoint> routes;
    qint64 receivedAtMilliseconds = 0; ///< 0: not known, so it never expires.
    bool requiresDedicatedSnapshot = false;

    /// Reads an enterprise lookup's reply, keeping the selectable routes. Never fails.
    [[nodiscard]] static KivRouteConfiguration fromEnterpriseJson(const Json& reply, const RouteOwner& owner);
    /// Reads the stored form. Never fails.
    [[nodiscard]] static KivRouteConfiguration fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString encode() const;

    [[nodiscard]] bool isExpired() const;
    /// The enterprise has paused all its routes on purpose.
    [[nodiscard]] bool isExplicitlyPaused() const;

    friend bool operator==(const KivRouteConfiguration&, const KivRouteConfiguration&) = default;
};

/// A number from 0 to 99 that is always the same for one text.
[[nodiscard]] int stableRolloutBucket(const QString& text);

/// -1, 0 or 1. Whatever follows a "+" or a "-" is ignored, and a missing or unreadable number counts as 0.
[[nodiscard]] int compareSemanticVersions(const QString& a, const QString& b);

} // namespace quorvia
