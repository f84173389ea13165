#include "standin/settings.h"

#include "standin/server.h"
#include "standin/services/bootstrap.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSaveFile>

#include <stdexcept>

namespace standin {

QJsonObject clientSettings(Server& server) {
    Bootstrap& bootstrap = server.family<Bootstrap>();
    const QByteArray& fallback = server.authority(Tls::FallbackOnly).rootPem();
    const QByteArray digest = QCryptographicHash::hash(fallback, QCryptographicHash::Sha256);
    return {
        {"bootstrapBases", QJsonArray{server.url()}},
        {"applicationKey", bootstrap.manifest.applicationKey},
        {"manifestPublicKey", bootstrap.publicKey()},
        {"logUploadBases", QJsonArray{bootstrap.logListener().url()}},
        {"logUploadKey", bootstrap.logUploadKey()},
        {"extraTrustedRoot", QString::fromLatin1(server.authority(Tls::Trusted).rootPem())},
        {"fallbackCertificate", QString::fromLatin1(fallback)},
        {"fallbackCertificateDigest", QString::fromLatin1(digest.toHex())},
        {"mediaServiceUrl", server.url("/rtc").replace("http://", "ws://")},
    };
}

void writeSettings(const QString& path, const QJsonObject& settings) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0 || !file.commit()) {
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
    }
}

} // namespace standin
