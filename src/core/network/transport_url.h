#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quorvia {

enum class KivTransportUrlKind {
    http,      ///< http and https
    websocket, ///< ws and wss
};

struct TransportBaseRules {
    bool allowPath = true;
};

/// The canonical form of a base address: scheme and host in lower case, no default port, no trailing slash.
/// None for another scheme, and for an address with user information, a fragment or, over HTTP, a query.
[[nodiscard]] std::optional<QString> normalizeKivTransportBase(const QString& text, KivTransportUrlKind kind,
                                                               TransportBaseRules rules = {});

[[nodiscard]] bool isKivHttpUrl(const QString& text);
[[nodiscard]] bool isKivWebSocketUrl(const QString& text);

/// The host of an http(s) origin, an IPv6 address without its brackets. None if the address has a path.
[[nodiscard]] std::optional<QString> kivHttpOriginHost(const QString& text);

/// Whether an address has a host and a scheme of that kind, whatever else it carries.
[[nodiscard]] bool isReachable(const QUrl& url, KivTransportUrlKind kind);

/// The port that an address is reached on: its own, or its scheme's default.
[[nodiscard]] int effectivePort(const QUrl& url);
/// The same scheme, host and port.
[[nodiscard]] bool isSameOrigin(const QUrl& a, const QUrl& b);

} // namespace quorvia
