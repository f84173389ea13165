#include "core/network/api/api_addresses.h"

#include "base/async.h"
#include "base/text.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"
#include "core/network/transport_url.h"
#include "core/storage/session_store.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvia {
namespace {

const QString kApiBaseKey = u"kiv.apiBaseUrl"_s;
const QString kResourceBaseKey = u"kiv.resourceBaseUrl"_s;
const QString kApplicationPath = u"/vuruv"_s;

std::optional<QString> httpBase(const std::optional<QString>& text) {
    return text ? normalizeKivTransportBase(*text, KivTransportUrlKind::http) : std::nullopt;
}

bool hasScheme(const QString& text) {
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:"_s);
    return scheme.match(text).hasMatch();
}

} // namespace

QString kivApiPathForBuild(const QString& path) {
    const QString absolute = path.startsWith(u'/') ? path : u'/' + path;
    return absolute.startsWith(kApplicationPath + u'/') ? absolute : kApplicationPath + absolute;
}

Form kivClientPlatformQuery() {
    return {{"p_is_pc", 1}};
}

ApiAddresses::ApiAddresses(std::shared_ptr<SessionStore> store) : _store(std::move(store)) {}

Task<> ApiAddresses::configure(QString apiBaseUrl, QString resourceBaseUrl) {
    co_await _store->opened();
    _pause.reset();
    _apiBaseUrl = httpBase(apiBaseUrl);
    if (!_apiBaseUrl) {
        throw ApiException(u"企业接口地址协议不受支持"_s);
    }
    if (!resourceBaseUrl.isEmpty()) {
        _resourceBaseUrl = httpBase(resourceBaseUrl);
        if (!_resourceBaseUrl) {
            throw ApiException(u"企业资源地址协议不受支持"_s);
        }
    }
    // Both change in one turn, so that no request sees the bases of two routes.
    co_await whenAll(_store->writeString(kApiBaseKey, *_apiBaseUrl),
                     _resourceBaseUrl ? _store->writeString(kResourceBaseKey, *_resourceBaseUrl) : Task<>::ready());
}

Task<> ApiAddresses::restore() {
    co_await _store->opened();
    _apiBaseUrl = httpBase(co_await _store->readString(kApiBaseKey));
    _resourceBaseUrl = httpBase(co_await _store->readString(kResourceBaseKey));
}

Task<> ApiAddresses::suspend(RoutingPause cause) {
    co_await _store->opened();
    _pause = cause;
    _apiBaseUrl.reset();
    _resourceBaseUrl.reset();
    co_await whenAll(_store->remove(kApiBaseKey), _store->remove(kResourceBaseKey));
}

QUrl ApiAddresses::buildUri(const QString& path, const Form& query) const {
    if (_pause) {
        // Only a pause of the enterprise's own is the administrator's to lift.
        throw ApiException(_pause == RoutingPause::byConfiguration ? u"企业线路已全部暂停，请等待管理员恢复"_s
                                                                   : kServerUnreachableMessage.toString());
    }
    if (!_apiBaseUrl) {
        throw ApiException(u"企业配置未完成"_s);
    }
    QString apiPath = kivApiPathForBuild(path);
    if (QUrl(*_apiBaseUrl).path().endsWith(kApplicationPath)) {
        apiPath.remove(0, kApplicationPath.size());
    }
    const QUrl address(*_apiBaseUrl + apiPath);
    return withQuery(address, queryOf(address).merge(kivClientPlatformQuery()).merge(query));
}

std::optional<QString> ApiAddresses::resourceUrl(const QString& path) const {
    const QString trimmed = trim(path);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (hasScheme(trimmed)) {
        return isKivHttpUrl(trimmed) ? std::optional(trimmed) : std::nullopt;
    }
    const std::optional<QString>& base = _resourceBaseUrl ? _resourceBaseUrl : _apiBaseUrl;
    if (!base) {
        return trimmed;
    }
    // Without its slashes a path may turn out to name a scheme of its own, as "/file:///C:/x.exe" does. With two
    // left, "///host/a.png" would name another host.
    const qsizetype slashes = std::ranges::find_if(trimmed, [](QChar c) { return c != u'/'; }) - trimmed.begin();
    const QUrl reference(trimmed.sliced(slashes));
    const QUrl resolved = QUrl(*base + u'/').resolved(reference);
    return isReachable(resolved, KivTransportUrlKind::http) ? std::optional(resolved.toString(QUrl::FullyEncoded))
                                                            : std::nullopt;
}

} // namespace quorvia
