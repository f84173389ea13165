/*
 * Checks and normalizes base addresses, and answers questions about ports and origins. The
 * predicates and kivHttpOriginHost() rest on normalizeKivTransportBase(), so they accept and
 * refuse alike, except that an origin may have no path.
 */
#include "core/network/transport_url.h"

#include "base/text.h"

namespace quorvia {
namespace {

int defaultPort(const QUrl& url) {
    // Any scheme other than https and wss gets 80, so callers check the scheme themselves.
    return url.scheme() == u"https" || url.scheme() == u"wss" ? 443 : 80;
}

bool hasSchemeOf(const QUrl& url, KivTransportUrlKind kind) {
    const QString plain = kind == KivTransportUrlKind::http ? u"http"_s : u"ws"_s;
    return url.scheme() == plain || url.scheme() == plain + u's';
}

} // namespace

std::optional<QString> normalizeKivTransportBase(const QString& text, KivTransportUrlKind kind,
                                                 TransportBaseRules rules) {
    QUrl url(trim(text));
    QString path = url.path(QUrl::FullyEncoded);
    // A path of one character is the bare slash, which passes even where no path is allowed.
    if (!isReachable(url, kind) || !url.userInfo().isEmpty() || url.hasFragment() ||
        (kind == KivTransportUrlKind::http && url.hasQuery()) || (!rules.allowPath && path.size() > 1)) {
        return std::nullopt;
    }
    // "/api//" becomes "/api", and "/" becomes empty.
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    // The path was read in encoded form and goes back as such. Decoded mode would turn "%20" into
    // "%2520".
    url.setPath(path, QUrl::StrictMode);
    if (url.port() == defaultPort(url)) {
        url.setPort(-1);
    }
    return url.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
}

bool isKivHttpUrl(const QString& text) {
    return normalizeKivTransportBase(text, KivTransportUrlKind::http).has_value();
}

bool isKivWebSocketUrl(const QString& text) {
    return normalizeKivTransportBase(text, KivTransportUrlKind::websocket).has_value();
}

std::optional<QString> kivHttpOriginHost(const QString& text) {
    const auto origin = normalizeKivTransportBase(text, KivTransportUrlKind::http, {.allowPath = false});
    return origin ? std::optional(QUrl(*origin).host(QUrl::FullyEncoded)) : std::nullopt;
}

bool isReachable(const QUrl& url, KivTransportUrlKind kind) {
    return url.isValid() && hasSchemeOf(url, kind) && !url.host().isEmpty();
}

int effectivePort(const QUrl& url) {
    return url.port(defaultPort(url));
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

} // namespace quorvia
