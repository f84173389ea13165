#pragma once

#include "base/form.h"
#include "base/task.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace quorvia {

class SessionStore;

/// The path under the server's application path.
[[nodiscard]] QString kivApiPathForBuild(const QString& path);
/// The query that every API call carries.
[[nodiscard]] Form kivClientPlatformQuery();

/// Why no route serves: the enterprise's configuration paused them all, or none answered the client's probe.
enum class RoutingPause { byConfiguration, noRouteAnswered };

/// The base addresses of the active route, and the addresses that are built on them.
class ApiAddresses : public std::enable_shared_from_this<ApiAddresses> {
public:
    explicit ApiAddresses(std::shared_ptr<SessionStore> store);

    Task<> configure(QString apiBaseUrl, QString resourceBaseUrl);
    Task<> restore();
    Task<> suspend(RoutingPause cause);

    [[nodiscard]] bool isSuspended() const { return _pause.has_value(); }
    [[nodiscard]] std::optional<RoutingPause> pause() const { return _pause; }
    [[nodiscard]] const std::optional<QString>& apiBaseUrl() const { return _apiBaseUrl; }
    [[nodiscard]] const std::optional<QString>& resourceBaseUrl() const { return _resourceBaseUrl; }

    /// Throws `ApiException` when routing is suspended or there is no base.
    [[nodiscard]] QUrl buildUri(const QString& path, const Form& query) const;
    [[nodiscard]] std::optional<QString> resourceUrl(const QString& path) const;

private:
    std::shared_ptr<SessionStore> _store;
    std::optional<QString> _apiBaseUrl;
    std::optional<QString> _resourceBaseUrl;
    std::optional<RoutingPause> _pause;
};

} // namespace quorvia
