#pragma once

#include "standin/call.h"
#include "standin/http/keys.h"

#include <chrono>
#include <optional>

namespace standin {

class Server;

struct Manifest {
    struct Domain {
        QString baseUrl;
        int priority = 100;
        bool enabled = true;
    };

    QString applicationKey = "quorvia-v3-windows-official";
    int configVersion = 1;
    /// From the moment of the request; negative for a manifest that has expired.
    std::chrono::seconds lifetime = std::chrono::days(7);
    /// At first the server's first listener.
    QList<Domain> domains;
    bool enterpriseInputVisible = true;
    QString defaultEnterpriseId;
};

/// The bootstrap service: the signed manifest, the log mode and the operation log's batches.
class Bootstrap {
public:
    explicit Bootstrap(Server& server);

    Manifest manifest;
    /// "full", "errors" or "off".
    QString logMode = "full";

    /// As base64.
    [[nodiscard]] QString publicKey() const;
    /// The manifest as it would be served now, for a test to bend and sign.
    [[nodiscard]] QJsonObject payload() const;
    [[nodiscard]] QJsonObject sign(const QJsonObject& payload) const { return signBytes(compactJson(payload)); }
    [[nodiscard]] QJsonObject signBytes(const QByteArray& payload) const { return _envelope(payload, _signingKey()); }
    /// An envelope signed by somebody else.
    [[nodiscard]] static QJsonObject forge(const QJsonObject& payload);

    /// The client uploads its log over TLS only, so this is a listener of its own.
    [[nodiscard]] Listener& logListener();
    [[nodiscard]] const QString& logUploadKey() const { return _logUploadKey; }
    /// The events of every accepted batch, oldest first.
    [[nodiscard]] const QList<QJsonObject>& logEvents() const { return _logEvents; }

private:
    [[nodiscard]] static QJsonObject _envelope(const QByteArray& payload, const SigningKey& key);
    [[nodiscard]] const SigningKey& _signingKey() const;
    [[nodiscard]] Reply _serveManifest(const Call& call) const;
    Reply _takeBatch(const Call& call);

    Server& _server;
    /// Made on first use, which most tests never reach.
    mutable std::optional<SigningKey> _key;
    Listener* _logListener = nullptr;
    QString _logUploadKey = randomHex(48);
    QList<QJsonObject> _logEvents;
};

} // namespace standin
