#pragma once

#include "standin/http/keys.h"

#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

namespace standin {

/// Which root signs a listener's certificate.
enum class Tls {
    None,
    /// The settings' extra trusted root.
    Trusted,
    /// The settings' fall-back certificate, so that the first request fails and its replay succeeds.
    FallbackOnly,
    /// A root that the client never hears of.
    Untrusted,
};

struct ListenerOptions {
    /// Any of 127.0.0.x; the port is chosen by the system.
    QString host = "127.0.0.1";
    Tls tls = Tls::None;
    /// The enterprise whose API answers here; the world's first when empty.
    QString enterpriseId;
};

/// One address of the server. Every listener serves every endpoint.
class Listener final : private QTcpServer {
public:
    using Acceptor = std::function<void(Listener&, QTcpSocket*)>;

    Listener(ListenerOptions options, const CertificateAuthority* authority, Acceptor acceptor);

    [[nodiscard]] const QString& host() const { return _options.host; }
    [[nodiscard]] quint16 port() const { return _port; }
    [[nodiscard]] bool isSecure() const { return _authority != nullptr; }
    [[nodiscard]] const QString& enterpriseId() const { return _options.enterpriseId; }

    /// The origin, such as "http://127.0.0.2:40123", followed by the path.
    [[nodiscard]] QString url(const QString& path = {}) const { return _url("http", path); }
    [[nodiscard]] QString socketUrl(const QString& path = {}) const { return _url("ws", path); }
    [[nodiscard]] QString healthUrl() const { return url("/health"); }

    /// An outage: drops every connection, WebSockets included, and refuses new ones until `start`.
    void stop();
    void start();

private:
    void incomingConnection(qintptr descriptor) override;
    [[nodiscard]] QString _url(const QString& scheme, const QString& path) const;
    [[nodiscard]] QTcpSocket* _secureSocket(qintptr descriptor);

    ListenerOptions _options;
    const CertificateAuthority* _authority;
    Acceptor _acceptor;
    quint16 _port = 0;
    std::optional<CertificateAuthority::Identity> _identity;
    QList<QPointer<QTcpSocket>> _transports;
};

} // namespace standin
