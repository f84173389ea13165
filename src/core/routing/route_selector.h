#pragma once

#include "core/routing/route_health.h"
#include "core/routing/route_models.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quorvia {

/// Decides which route to use, which to try next, and when a failure is confirmed. Does no I/O.
class KivRouteSelector {
public:
    enum class CoolingDown { excluded, included };

    /// Makes this installation and the running version decide which routes are eligible.
    void configureClient(const QString& installationId);

    /// Keeps the current route while it is eligible; else takes the stored one; else the best.
    void applyConfiguration(KivRouteConfiguration configuration, const QString& storedRouteId);
    [[nodiscard]] const std::optional<KivRouteConfiguration>& configuration() const { return _configuration; }

    [[nodiscard]] std::optional<KivRouteEndpoint> currentRoute() const;
    void clearCurrentRoute();
    /// False, and nothing changes, unless the id names another route that is eligible.
    bool switchTo(const QString& routeId);

    /// The eligible routes besides the current one, best first.
    [[nodiscard]] std::vector<KivRouteEndpoint> candidates(qint64 nowMs,
                                                           CoolingDown coolingDown = CoolingDown::excluded) const;

    [[nodiscard]] KivRouteHealth health(const QString& routeId) const { return _health.value(routeId); }
    void recordSuccess(const QString& routeId, qint64 latencyMs, qint64 nowMs);
    /// True when the route's failure is confirmed. A failure within 5 s of the last counted one does not count.
    bool recordFailure(const QString& routeId, qint64 nowMs);
    void confirmFailure(const QString& routeId, qint64 nowMs);

private:
    static constexpr QStringView kAnonymousInstallation = u"anonymous-installation";

    [[nodiscard]] std::vector<KivRouteEndpoint> _orderedEligibleRoutes() const;

    QString _installationId = kAnonymousInstallation.toString();
    QString _appVersion = QStringLiteral("2.0.0");
    std::optional<KivRouteConfiguration> _configuration;
    std::optional<QString> _currentRouteId;
    QHash<QString, KivRouteHealth> _health;
};

} // namespace quorvia
