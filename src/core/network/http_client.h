#pragma once

#include "base/task.h"
#include "core/network/http_message.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkRequest;
class QSslConfiguration;

namespace quorvia {

class Clock;
class HttpExchange;

/// A reply whose body is still to be read, by one reader. Dropping the last copy abandons the transfer.
class HttpResponse : public HttpHead {
public:
    HttpResponse(HttpHead head, std::shared_ptr<HttpExchange> exchange);

    /// The next chunk, never empty, or none at the body's end. Fails with `NetworkError`.
    [[nodiscard]] Task<std::optional<QByteArray>> readChunk() const;
    /// The rest of the body. Fails with `NetworkError`.
    [[nodiscard]] Task<QByteArray> readAll() const;

private:
    std::shared_ptr<HttpExchange> _exchange;
};

/// Sends HTTP and HTTPS requests over connections of its own. It keeps no cookies and sends a POST only once.
/// Must be owned by a `std::shared_ptr`; a running request keeps it alive.
///
///     const auto client = std::make_shared<HttpClient>(clock);
///     const HttpReply reply = co_await client->fetch({.url = url, .timeouts = {.total = 6s}});
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    /// Trusts the platform's root certificates and those of the PEM text. The text is read when the first HTTPS request
    /// needs it, as reading a certificate loads the TLS library, which plain HTTP does without.
    explicit HttpClient(Clock& clock, QByteArray extraRootsPem = {});

    /// Ends when the status and headers have arrived; a 4xx or 5xx is a reply like any other.
    /// Fails with `NetworkError`, or with a plain `Error` for a request that cannot be sent at all.
    Task<HttpResponse> send(HttpRequest request);
    /// Sends the request and reads the whole body.
    Task<HttpReply> fetch(HttpRequest request);

    /// The trust of a client with these extra roots.
    [[nodiscard]] static QSslConfiguration tlsConfigurationFor(QList<QSslCertificate> extraRoots);
    /// The trust of this client, for other connections that are to share it.
    [[nodiscard]] QSslConfiguration tlsConfiguration() const;

private:
    [[nodiscard]] std::shared_ptr<QNetworkAccessManager> _managerWithRoom();
    [[nodiscard]] QNetworkRequest _wireFormOf(const HttpRequest& request) const;

    Clock& _clock;
    QByteArray _extraRootsPem;
    mutable std::optional<QList<QSslCertificate>> _extraRoots;     ///< Read from the text on first use.
    std::vector<std::shared_ptr<QNetworkAccessManager>> _managers; ///< Each is shared with its running exchanges.
};

} // namespace quorvia
