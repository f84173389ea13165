#include "features/auth/domain/brand_account.h"

#include "base/stable_sort.h"
#include "features/auth/domain/account_readers.h"

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

using account::asBool;
using account::trimmedText;

struct Provider {
    BrandAccountProvider provider;
    QStringView id;
    QStringView title;
};

constexpr std::array<Provider, 6> kProviders{{
    {BrandAccountProvider::huawei, u"huawei", u"华为账号"},
    {BrandAccountProvider::honor, u"honor", u"荣耀账号"},
    {BrandAccountProvider::apple, u"apple", u"苹果账号"},
    {BrandAccountProvider::xiaomi, u"xiaomi", u"小米账号"},
    {BrandAccountProvider::oppo, u"oppo", u"OPPO 账号"},
    {BrandAccountProvider::vivo, u"vivo", u"vivo 账号"},
}};

} // namespace

std::optional<BrandAccountProvider> brandAccountProviderFromId(const QString& id) {
    const auto found = std::ranges::find(kProviders, trim(id).toLower(), &Provider::id);
    return found == kProviders.end() ? std::nullopt : std::optional(found->provider);
}

QString idOf(BrandAccountProvider provider) {
    return kProviders.at(qToUnderlying(provider)).id.toString();
}

QString defaultTitleOf(BrandAccountProvider provider) {
    return kProviders.at(qToUnderlying(provider)).title.toString();
}

BrandAccountProviderState BrandAccountProviderState::fromJson(const Json& value) {
    const auto provider = brandAccountProviderFromId(value["provider"].textOr()).value_or(BrandAccountProvider::huawei);
    const QString title = trimmedText(value["title"]);
    return {
        .provider = provider,
        .title = title.isEmpty() ? defaultTitleOf(provider) : title,
        .enabled = asBool(value["enabled"]),
        .bound = asBool(value["bound"]),
        .maskedAccount = trimmedText(value["maskedAccount"]),
        .boundAt = trimmedText(value["boundAt"]),
        .message = value.isObject() ? trimmedText(value["message"]) : u"品牌账号状态数据无效"_s,
    };
}

BrandAccountProviderState BrandAccountProviderState::unavailable(BrandAccountProvider provider) {
    return {.provider = provider, .title = defaultTitleOf(provider), .message = u"当前品牌账号授权暂未开通"_s};
}

BrandAuthorizationProperties BrandAuthorizationProperties::fromResponse(const Json& reply) {
    const Json body = account::dataObject(reply);
    BrandAuthorizationProperties properties{asBool(body["visible"], true), asBool(body["appleVisible"])};
    for (const auto& [id, state] : body["providers"].members()) {
        if (const auto provider = brandAccountProviderFromId(id)) {
            properties.providers.insert(*provider, BrandAccountProviderState::fromJson(state.with({{"provider", id}})));
        }
    }
    return properties;
}

QList<BrandAccountProviderState> brandAccountBindingListFromResponse(const Json& reply) {
    const Json body = account::dataObject(reply);
    if (!asBool(body["visible"], true)) {
        return {};
    }
    QList<BrandAccountProviderState> states;
    for (const Provider& known : kProviders) {
        states.append(BrandAccountProviderState::unavailable(known.provider));
    }
    // Entries without a known provider go first, so that they never replace a real one.
    Json::Array entries = body["providers"].items();
    stableSort(entries, std::less(),
               [](const Json& entry) { return brandAccountProviderFromId(entry["provider"].textOr()); });
    for (const Json& entry : entries) {
        const auto state = BrandAccountProviderState::fromJson(entry);
        states[qToUnderlying(state.provider)] = state;
    }
    return states;
}

} // namespace quorvia
