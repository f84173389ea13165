#include "features/auth/data/enterprise_directory.h"

#include "base/async.h"
#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/network/network_error.h"
#include "core/routing/route_endpoint_manager.h"
#include "features/auth/data/client_config_cache.h"
#include "features/auth/domain/account_readers.h"

#include <limits>

namespace quorvia {
namespace {

using account::trimmedText;

const QString kHistoryKey = u"kiv.enterprise.history"_s;
const QString kLocalOverrideKey = u"kiv.enterprise.localOverride"_s;
constexpr qsizetype kHistorySize = 8;
constexpr Duration kLookupTimeout = 3500ms;

bool stillWanted(const std::function<bool()>& isWanted) {
    return !isWanted || isWanted();
}

/// A list, its JSON text, or addresses separated by commas.
QStringList enterpriseImages(const Json& value) {
    if (!value.isString()) {
        return account::presentTexts(value);
    }
    return account::presentTexts(Json::parse(value.textOr()).value_or(Json::arrayOf(value.textOr().split(u','))));
}

EnterpriseInfo enterpriseIn(const Json& reply, const QString& code) {
    if (!reply["data"].isObject()) {
        throw ApiException(reply["msg"].textOr(u"企业信息不存在"_s));
    }
    const EnterpriseInfo info = EnterpriseInfo::fromJson(reply["data"], code);
    if (info.webOnly && !(info.webEntry.enabled && info.webEntry.hasValidHttpsUrl())) {
        throw ApiException(u"该网页企业的入口配置无效，请联系企业管理员"_s);
    }
    if (!info.webOnly && info.apiUrl.isEmpty()) {
        throw ApiException(u"企业配置未完成"_s);
    }
    return info;
}

} // namespace

EnterpriseDirectory::EnterpriseDirectory(std::shared_ptr<ApiClient> api,
                                         std::shared_ptr<KivRouteEndpointManager> routes,
                                         std::shared_ptr<KivBootstrapDomainManager> bootstrap,
                                         std::shared_ptr<ClientConfigCache> clientConfig)
    : AccountCalls(std::move(api)),
      _routes(std::move(routes)),
      _bootstrap(std::move(bootstrap)),
      _clientConfig(std::move(clientConfig)) {}

Task<EnterpriseInfo> EnterpriseDirectory::resolveEnterprise(QString code, std::function<bool()> isWanted,
                                                            LoginWatch watch) {
    code = requireText(code, u"企业号不能为空"_s);
    const EnterpriseInfo info = enterpriseIn(co_await _lookUp(code, watch), code);
    if (stillWanted(isWanted)) {
        co_await _forgetSignInUnlessAt(info.enterpriseId);
    }
    if (stillWanted(isWanted) && !info.webOnly) {
        co_await _applyEnterpriseRoute(info);
    }
    if (stillWanted(isWanted)) {
        co_await _storeEnterprise(info);
        if (info.routeConfiguration && !info.routeConfiguration->isExplicitlyPaused()) {
            _clientConfig->fetchClientConfig().ignoreFailure();
        }
    }
    co_return info;
}

Task<std::optional<EnterpriseInfo>> EnterpriseDirectory::restoreEnterpriseFromCache() {
    const QString stored = co_await _storedText(account_keys::kEnterprise);
    if (stored.isEmpty()) {
        co_return std::nullopt;
    }
    co_await _api->restore();
    try {
        const std::optional<EnterpriseInfo> info = EnterpriseInfo::decode(stored);
        if (info && !info->apiUrl.isEmpty()) {
            co_await _applyEnterpriseRoute(*info);
        }
        co_return info;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

Task<> EnterpriseDirectory::clearEnterprise() {
    _routes->abandonRunningApply();
    // Together, so that a failed write leaves the enterprise and its sign-in as they were.
    return _store->removeTogether({account_keys::kEnterprise, account_keys::kWebEntryAccepted, kLocalOverrideKey,
                                   u"kiv.apiBaseUrl"_s, u"kiv.resourceBaseUrl"_s, account_keys::kSession,
                                   u"kiv.cookie"_s});
}

Task<EnterpriseInfo> EnterpriseDirectory::fetchEnterpriseProfile(EnterpriseInfo info, std::function<bool()> isWanted) {
    const Json data = (co_await _api->getJson(u"/collaboration/profile.tio_x"_s))["data"];
    if (!account::isTruthy(data["configured"]) || !stillWanted(isWanted)) {
        co_return info;
    }
    co_return co_await saveEnterpriseLocalOverride(info.copyWith({
        .name = trimmedText(data["name"]),
        .logoUrl = trimmedText(data["logo"]),
        .description = trimmedText(data["intro"]),
        .imageUrls = enterpriseImages(data["images"]),
    }));
}

Task<EnterpriseInfo> EnterpriseDirectory::saveEnterpriseProfile(EnterpriseInfo edited, std::function<bool()> isWanted) {
    const Form fields{
        {"name", edited.name},
        {"logo", edited.logoUrl},
        {"intro", edited.description},
        {"images", Json::arrayOf(edited.imageUrls)},
    };
    const Json reply = co_await _api->postForm(u"/collaboration/profileUpdate.tio_x"_s, fields);
    if (const Json& data = reply["data"]; data.isObject()) {
        edited = edited.copyWith({
            .name = trim(data["name"].textOr(edited.name)),
            .logoUrl = trim(data["logo"].textOr(edited.logoUrl)),
            .description = trim(data["intro"].textOr(edited.description)),
            .imageUrls = data.contains("images") ? enterpriseImages(data["images"]) : edited.imageUrls,
        });
    }
    if (stillWanted(isWanted)) {
        co_await saveEnterpriseLocalOverride(edited);
    }
    co_return edited;
}

Task<EnterpriseInfo> EnterpriseDirectory::saveEnterpriseLocalOverride(EnterpriseInfo info) {
    co_await whenAll(_store->writeString(kLocalOverrideKey, info.encode()), _storeEnterprise(info));
    co_return info;
}

Task<Json> EnterpriseDirectory::_lookUp(QString code, LoginWatch watch) {
    const Duration startedAt = _api->clock().elapsed();
    const Json subject = Json::object({{"enterpriseId", code}});
    const auto timed = [&] {
        return subject.with({{"durationMs", toMilliseconds(_api->clock().elapsed() - startedAt)}});
    };
    KivLocalDiagnostics::record(u"enterprise_config_started"_s, {.details = subject});

    const ApiException noCandidate(u"企业配置入口暂时不可用"_s);
    std::exception_ptr lastFailure = std::make_exception_ptr(noCandidate);
    QString errorType = failureTypeName(noCandidate);
    const QStringList bases = co_await _bootstrap->candidateBaseUrls();
    for (qsizetype index = 0; index < bases.size(); ++index) {
        try {
            const QUrl address = withQuery(QUrl(bases[index] + u"/api/company/searchById"_s), {{"enterpriseId", code}});
            const Json reply = co_await _api->getJson(
                {},
                {.absoluteUri = address, .requestTimeout = kLookupTimeout, .maximumAttempts = 1, .stop = watch.stop});
            watch.tell(std::nullopt);
            co_await _bootstrap->recordSuccessfulBase(bases[index]);
            _bootstrap->refreshManifest();
            KivLocalDiagnostics::record(u"enterprise_config_finished"_s, {u"success"_s, timed()});
            co_return reply;
        } catch (const std::exception& failure) {
            lastFailure = std::current_exception();
            errorType = failureTypeName(failure);
            KivLocalDiagnostics::record(
                u"enterprise_bootstrap_candidate_failed"_s,
                {u"error"_s, subject.with({{"candidateIndex", index}, {"errorType", errorType}})});
            if (const qsizetype left = bases.size() - index - 1; left > 0 && wentUnanswered(std::current_exception())) {
                watch.tell(LoginRetry{.step = LoginStep::lookup,
                                      .number = static_cast<int>(index) + 1,
                                      .limit = static_cast<int>(bases.size()) - 1});
            }
        }
    }
    KivLocalDiagnostics::record(u"enterprise_config_finished"_s, {u"error"_s, timed().set("errorType", errorType)});
    std::rethrow_exception(lastFailure);
}

/// One enterprise's session cookie must never reach another's servers.
Task<> EnterpriseDirectory::_forgetSignInUnlessAt(QString enterpriseId) {
    const std::optional<EnterpriseInfo> stored =
        EnterpriseInfo::decode(co_await _storedText(account_keys::kEnterprise));
    if (!stored || stored->enterpriseId != enterpriseId) {
        co_await whenAll(_store->remove(account_keys::kSession), _api->clearSession());
    }
}

Task<> EnterpriseDirectory::_applyEnterpriseRoute(EnterpriseInfo info) {
    if (!info.routeConfiguration) {
        return _api->configure(info.apiUrl, info.uploadUrl);
    }
    const KivRouteEndpoint fallback{
        .routeId = u"legacy-core"_s,
        .name = u"核心直连兜底"_s,
        .apiUrl = info.apiUrl,
        .resourceUrl = info.uploadUrl,
        .priority = std::numeric_limits<qint32>::max(),
    };
    return _routes->applyConfigurationWithInitialProbe(*info.routeConfiguration, fallback);
}

Task<> EnterpriseDirectory::_storeEnterprise(EnterpriseInfo info) {
    co_await whenAll(_store->writeString(account_keys::kEnterprise, info.encode()), _rememberEnterprise(info));
}

Task<> EnterpriseDirectory::_rememberEnterprise(EnterpriseInfo info) {
    QStringList history{info.encode()};
    for (const QString& entry : co_await _store->readStringList(kHistoryKey)) {
        const std::optional<EnterpriseInfo> earlier = EnterpriseInfo::decode(entry);
        if (earlier && !earlier->enterpriseId.isEmpty() && earlier->enterpriseId != info.enterpriseId) {
            history.append(earlier->encode());
        }
    }
    co_await _store->writeStringList(kHistoryKey, history.mid(0, kHistorySize));
}

} // namespace quorvia
