#pragma once

#include "base/json.h"
#include "core/bootstrap/enterprise_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvia {

struct BootstrapDomain {
    QString baseUrl;
    qint64 priority = 100; ///< Lower comes first. Below 0 the base serves the manifest only.
};

struct VerifiedBootstrapManifest {
    qint64 configVersion = 0;
    std::vector<BootstrapDomain> domains; ///< By ascending priority; never empty.
    BootstrapEnterpriseEntryConfig enterpriseEntry;
};

/// Whose manifests this build accepts.
struct ManifestIssuer {
    QString appKey;
    QString publicKey; ///< An Ed25519 key as base64.
};

/// Checks an envelope's signature, application key, version and expiry. Throws `Error` with the reason.
[[nodiscard]] VerifiedBootstrapManifest verifyEnvelope(const Json& envelope, const ManifestIssuer& issuer,
                                                       qint64 nowMs);

/// The canonical form of a bootstrap base, or none unless it is a bare http(s) origin.
[[nodiscard]] std::optional<QString> normalizeBootstrapBase(const QString& text);

} // namespace quorvia
