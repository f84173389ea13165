/*
 * Builds the services in the order in which they need each other, and hands them to the app state
 * as one repository. startServices runs while _appState is being initialised, and sets up the
 * local diagnostics before it records anything. From then on a timer refreshes the manifest and
 * the enterprise routing, until the destructor shuts both diagnostics down.
 */
#include "app/shell/core_services.h"

#include "base/random.h"
#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/diagnostics/kiv_diagnostics.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "core/routing/route_endpoint_manager.h"
#include "core/storage/session_store.h"

namespace quorvia {

namespace {

constexpr Duration kManifestInterval = 60s;

Json profileDetails() {
    return Json::object({{"profile", QString::number(SessionStore::profile())}});
}

// Holds the store by value, so that it lives across the awaits.
Task<> recordPreferencesRecovery(std::shared_ptr<SessionStore> store) {
    const QString recoveredAt = (co_await store->readString(SessionStore::kRecoveredAtKey)).value_or(QString());
    if (!recoveredAt.isEmpty()) {
        const Json details = profileDetails().with({{"recoveredAt", recoveredAt}});
        co_await KivLocalDiagnostics::record(u"windows_preferences_recovered"_s, {u"success"_s, details});
        // Removed only once the record is done: a failure before this keeps the key, and the next
        // start reports the recovery again.
        co_await store->remove(SessionStore::kRecoveredAtKey);
    }
}

AuthRepository startServices() {
    const std::shared_ptr<SessionStore> store = SessionStore::current();
    KivLocalDiagnostics::configure(store);
    KivLocalDiagnostics::record(u"app_started"_s, {.details = profileDetails()});
    recordPreferencesRecovery(store).ignoreFailure();

    const auto api = std::make_shared<ApiClient>(store, Clock::current(), Random::current());
    const auto bootstrap = std::make_shared<KivBootstrapDomainManager>(store, Clock::current());
    bootstrap->refreshManifest();
    const auto routes = std::make_shared<KivRouteEndpointManager>(api, store);
    // Set afterwards, because the route manager is itself built from the client.
    api->setRouteManager(routes);

    KivDiagnostics::configure(api, bootstrap);
    KivOperationLog::record(u"lifecycle"_s, u"app_started"_s, {.details = profileDetails()});
    return {api, routes, bootstrap};
}

} // namespace

CoreServices::CoreServices() : _appState(startServices()) {
    _manifestTimer.startPeriodic(kManifestInterval, [this] {
        _appState.repository().bootstrapManager()->refreshManifest();
        _appState.refreshEnterpriseRouting();
    });
}

CoreServices::~CoreServices() {
    // This body runs before the members go, so the diagnostics shut down while the app state still
    // lives.
    KivDiagnostics::shutdown();
    KivLocalDiagnostics::shutdown();
}

} // namespace quorvia
