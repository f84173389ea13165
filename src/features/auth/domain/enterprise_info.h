#pragma once

#include "base/json.h"
#include "core/routing/route_models.h"

#include <QStringList>

#include <optional>

namespace quorvia {

/// An enterprise's web version.
struct EnterpriseWebEntry {
    bool enabled = false;
    QString url;
    /// In lower case.
    QStringList allowedHosts;
    QString prompt = u"是否进入{企业名称}的网页版 IM？"_s;
    QString updatedAt;

    [[nodiscard]] static EnterpriseWebEntry fromJson(const Json& map);
    [[nodiscard]] Json toJson() const;
    /// An entry that is not enabled always passes.
    [[nodiscard]] bool hasValidHttpsUrl() const;

    friend bool operator==(const EnterpriseWebEntry&, const EnterpriseWebEntry&) = default;
};

/// Which desktop versions an enterprise accepts.
struct PcUpdatePolicy {
    bool enabled = false;
    bool forced = false;
    QString minVersion;
    QString latestVersion;
    QString downloadUrl;
    /// The release notes.
    QString content;
    QString updatedAt;

    [[nodiscard]] static PcUpdatePolicy fromJson(const Json& map);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool configured() const;
    /// Whether that version is too old, forced or not.
    [[nodiscard]] bool appliesTo(const QString& version) const;

    friend bool operator==(const PcUpdatePolicy&, const PcUpdatePolicy&) = default;
};

/// What an enterprise's managers may edit.
struct EnterpriseProfile {
    QString name;
    QString logoUrl;
    QString description;
    QStringList imageUrls;
};

struct EnterpriseInfo {
    /// The code that users type.
    QString enterpriseId;
    QString name;
    /// The bases of the single legacy route.
    QString apiUrl;
    QString uploadUrl;
    bool webOnly = false;
    QString logoUrl;
    QString description;
    QStringList imageUrls;
    EnterpriseWebEntry webEntry;
    PcUpdatePolicy pcUpdate;
    /// None for a web-only enterprise.
    std::optional<KivRouteConfiguration> routeConfiguration;

    /// Reads the data of a lookup reply.
    [[nodiscard]] static EnterpriseInfo fromJson(const Json& data, const QString& requestedEnterpriseId);
    [[nodiscard]] static EnterpriseInfo fromStoredJson(const Json& map);
    /// None unless the text is a JSON object.
    [[nodiscard]] static std::optional<EnterpriseInfo> decode(const QString& text);
    [[nodiscard]] QString encode() const;

    [[nodiscard]] EnterpriseInfo copyWith(const EnterpriseProfile& profile) const;
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString displayDescription() const;

    friend bool operator==(const EnterpriseInfo&, const EnterpriseInfo&) = default;
};

} // namespace quorvia
