#pragma once

#include "base/json.h"

#include <QList>
#include <QMap>

#include <optional>

namespace quorvia {

/// The phone makers to whose account services an account can be linked.
enum class BrandAccountProvider { huawei, honor, apple, xiaomi, oppo, vivo };

[[nodiscard]] std::optional<BrandAccountProvider> brandAccountProviderFromId(const QString& id);
[[nodiscard]] QString idOf(BrandAccountProvider provider);
[[nodiscard]] QString defaultTitleOf(BrandAccountProvider provider);

/// How one provider stands for the signed-in user.
struct BrandAccountProviderState {
    BrandAccountProvider provider = BrandAccountProvider::huawei;
    QString title;
    /// The server offers it.
    bool enabled = false;
    bool bound = false;
    QString maskedAccount;
    QString boundAt;
    QString message;

    /// What names no known provider reads as the first one's.
    [[nodiscard]] static BrandAccountProviderState fromJson(const Json& value);
    /// For a provider that the server did not list.
    [[nodiscard]] static BrandAccountProviderState unavailable(BrandAccountProvider provider);

    friend bool operator==(const BrandAccountProviderState&, const BrandAccountProviderState&) = default;
};

/// Whether the enterprise offers brand sign-in.
struct BrandAuthorizationProperties {
    bool visible = true;
    bool appleVisible = false;
    QMap<BrandAccountProvider, BrandAccountProviderState> providers;

    [[nodiscard]] static BrandAuthorizationProperties fromResponse(const Json& reply);
};

/// One state per provider, in their order; none at all when the server hides them.
[[nodiscard]] QList<BrandAccountProviderState> brandAccountBindingListFromResponse(const Json& reply);

} // namespace quorvia
