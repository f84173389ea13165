/*
 * Builds the cache key of an enterprise from its trimmed id, a bar, and the server address brought
 * to one spelling.
 */
#include "features/chat/data/store/tenant_key.h"

#include "base/text.h"

#include <QUrl>

namespace quorvia {
namespace {

QString portSuffix(const QUrl& url) {
    const int port = url.port();
    const bool isDefault = (url.scheme() == u"http" && port == 80) || (url.scheme() == u"https" && port == 443);
    return port < 0 || isDefault ? QString() : u':' + QString::number(port);
}

QString canonicalAddress(const QString& address) {
    const QUrl url(address);
    // Text without a host, such as a bare name, is only lower-cased.
    if (!url.isValid() || url.host().isEmpty()) {
        return address.toLower();
    }
    QString path = url.path(QUrl::FullyEncoded);
    // "/api//" becomes "/api", and a lone "/" becomes empty.
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    // QUrl has already lower-cased the scheme and the host.
    return url.scheme() + u"://"_s + url.host(QUrl::FullyEncoded) + portSuffix(url) + path;
}

} // namespace

QString buildChatCacheTenantKey(const QString& apiUrl, const QString& enterpriseId) {
    const QString enterprise = isBlank(enterpriseId) ? u"enterprise-unknown"_s : trim(enterpriseId);
    return enterprise + u'|' + canonicalAddress(trim(apiUrl));
}

} // namespace quorvia
