#pragma once

#include "base/async.h"
#include "base/task.h"
#include "core/bootstrap/bootstrap_manifest.h"
#include "core/bootstrap/enterprise_entry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvia {

class Clock;
class HttpClient;
class SessionStore;

/// Finds the bootstrap service: fetches and keeps its signed manifest and remembers the base that last answered.
/// Takes the built-in bases and the keys from the build settings. Must be owned by a `std::shared_ptr`.
class KivBootstrapDomainManager : public std::enable_shared_from_this<KivBootstrapDomainManager> {
public:
    /// The preference that holds the base which last answered.
    static const QString kActiveBaseKey;

    KivBootstrapDomainManager(std::shared_ptr<SessionStore> store, Clock& clock);

    [[nodiscard]] const QString& appKey() const { return _issuer.appKey; }

    /// Asks one base after the other until one has an acceptable manifest. Never fails; callers share a running one.
    Task<> refreshManifest();
    /// The bases to ask for an enterprise, best first: the manifest's, or the built-in ones without a manifest.
    Task<QStringList> candidateBaseUrls();
    Task<> recordSuccessfulBase(QString base);
    /// Refreshes the manifest first. None when there is no valid manifest.
    Task<std::optional<BootstrapEnterpriseEntryConfig>> enterpriseEntryConfig();

private:
    Task<> _refreshManifestOnce();
    Task<bool> _adoptManifestOf(QString base);
    Task<QStringList> _manifestDiscoveryBaseUrls();
    Task<std::optional<VerifiedBootstrapManifest>> _readCachedManifest();
    Task<QString> _activeBase();
    Task<qint64> _storedVersion();
    [[nodiscard]] QString _manifestStorageKey() const;
    [[nodiscard]] QString _manifestVersionStorageKey() const;

    std::shared_ptr<SessionStore> _store;
    Clock& _clock;
    std::shared_ptr<HttpClient> _client;
    QStringList _bootstrapBases;
    ManifestIssuer _issuer;
    SingleFlight<> _refreshTask;
};

} // namespace quorvia
