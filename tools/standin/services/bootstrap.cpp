#include "standin/services/bootstrap.h"

#include "standin/server.h"

namespace standin {

Bootstrap::Bootstrap(Server& server) : manifest{.domains = {{server.url()}}}, _server(server) {
    const Router::Scope root = server.router().root();
    root.get("/api/bootstrap/manifest", this, &Bootstrap::_serveManifest);
    root.get("/api/client-log-config", [this](const Call&) { return Reply::ok(QJsonObject{{"mode", logMode}}); });
    root.post("/api/operation-log/batch", this, &Bootstrap::_takeBatch);
}

QString Bootstrap::publicKey() const {
    return QString::fromLatin1(_signingKey().publicKey().toBase64());
}

QJsonObject Bootstrap::payload() const {
    QJsonArray domains;
    for (const auto& [baseUrl, priority, enabled] : manifest.domains) {
        domains.append(QJsonObject{{"baseUrl", baseUrl}, {"priority", priority}, {"enabled", enabled}});
    }
    return {
        {"appKey", manifest.applicationKey},
        {"configVersion", manifest.configVersion},
        {"expiresAt", _server.world().now().addSecs(manifest.lifetime.count()).toUTC().toString(Qt::ISODate)},
        {"domains", domains},
        {"enterpriseEntry", QJsonObject{{"inputVisible", manifest.enterpriseInputVisible},
                                        {"defaultEnterpriseId", manifest.defaultEnterpriseId}}},
    };
}

QJsonObject Bootstrap::forge(const QJsonObject& payload) {
    return _envelope(compactJson(payload), SigningKey());
}

Listener& Bootstrap::logListener() {
    if (!_logListener) {
        _logListener = &_server.listen({.tls = Tls::Trusted});
    }
    return *_logListener;
}

QJsonObject Bootstrap::_envelope(const QByteArray& payload, const SigningKey& key) {
    return {
        {"algorithm", "Ed25519"},
        {"payloadBase64", QString::fromLatin1(payload.toBase64())},
        {"signatureBase64", QString::fromLatin1(key.sign(payload).toBase64())},
    };
}

const SigningKey& Bootstrap::_signingKey() const {
    return _key ? *_key : _key.emplace();
}

Reply Bootstrap::_serveManifest(const Call& call) const {
    if (call.textOr("appKey") != manifest.applicationKey) {
        return Reply::fail("应用不存在").withStatus(404);
    }
    return Reply::ok(sign(payload()));
}

Reply Bootstrap::_takeBatch(const Call& call) {
    if (call.request().header("X-Crash-Key") != _logUploadKey) {
        return Reply::fail("上传密钥不正确").withStatus(403);
    }
    const QJsonArray events = call.request().json().value("events").toArray();
    if (events.isEmpty()) {
        return Reply::fail("缺少参数：events").withStatus(400);
    }
    if (_server.isRecording()) {
        for (const QJsonValue event : events) {
            _logEvents.append(event.toObject());
        }
    }
    return Reply::ok(QJsonObject{{"accepted", events.size()}});
}

} // namespace standin
