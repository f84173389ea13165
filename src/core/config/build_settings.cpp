#include "core/config/build_settings.h"

#include "base/files.h"
#include "base/json.h"
#include "configured_settings.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvia {
namespace {

QStringList listOf(const char* joined) {
    return QString::fromUtf8(joined).split(u';', Qt::SkipEmptyParts);
}

QString userDataFolder() {
#ifdef Q_OS_WIN
    if (const QString roaming = qEnvironmentVariable("APPDATA"); !roaming.isEmpty()) {
        return QDir::fromNativeSeparators(roaming);
    }
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

BuildSettings configuredSettings() {
    return {
        .bootstrapBases = listOf(configured::kBootstrapBases),
        .applicationKey = QString::fromUtf8(configured::kApplicationKey),
        .manifestPublicKey = QString::fromUtf8(configured::kManifestPublicKey),
        .logUploadBases = listOf(configured::kLogUploadBases),
        .logUploadKey = QString::fromUtf8(configured::kLogUploadKey),
        .credentialEntropy = configured::kCredentialEntropy,
        .reportVariables = listOf(configured::kReportVariables),
        .supportFolder = userDataFolder() + u"/Quorvia/Quorvia"_s,
        .temporaryFolder = QDir::tempPath(),
        .documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
}

#ifdef QUORVIA_LOCAL_SERVICES

void overlay(QString& field, const Json& value) {
    field = value.textOr(field);
}

void overlay(QByteArray& field, const Json& value) {
    if (const std::optional<QString> text = value.text()) {
        field = text->toUtf8();
    }
}

void overlay(QStringList& field, const Json& value) {
    if (value.isArray()) {
        field.clear();
        for (const Json& item : value.items()) {
            field.append(item.textOr());
        }
    }
}

BuildSettings withLocalFile(BuildSettings settings, const QString& path) {
    const Json file = Json::parse(readFile(path));
    if (!file.isObject()) {
        throw FileException(path, u"not a JSON object"_s);
    }
    overlay(settings.bootstrapBases, file["bootstrapBases"]);
    overlay(settings.applicationKey, file["applicationKey"]);
    overlay(settings.manifestPublicKey, file["manifestPublicKey"]);
    overlay(settings.logUploadBases, file["logUploadBases"]);
    overlay(settings.logUploadKey, file["logUploadKey"]);
    overlay(settings.credentialEntropy, file["credentialEntropy"]);
    overlay(settings.reportVariables, file["reportVariables"]);
    overlay(settings.supportFolder, file["supportFolder"]);
    overlay(settings.temporaryFolder, file["temporaryFolder"]);
    overlay(settings.documentsFolder, file["documentsFolder"]);
    overlay(settings.extraTrustedRoot, file["extraTrustedRoot"]);
    overlay(settings.fallbackCertificate, file["fallbackCertificate"]);
    overlay(settings.fallbackCertificateDigest, file["fallbackCertificateDigest"]);
    overlay(settings.mediaServiceUrl, file["mediaServiceUrl"]);
    return settings;
}

#endif

BuildSettings initialSettings() {
#ifdef QUORVIA_LOCAL_SERVICES
    if (const QString path = qEnvironmentVariable("QUORVIA_LOCAL_SETTINGS"); !path.isEmpty()) {
        return withLocalFile(configuredSettings(), path);
    }
#endif
    return configuredSettings();
}

BuildSettings& settings() {
    static BuildSettings value = initialSettings();
    return value;
}

} // namespace

const BuildSettings& BuildSettings::current() {
    return settings();
}

#ifdef QUORVIA_LOCAL_SERVICES

void BuildSettings::loadLocal(const QString& path) {
    settings() = withLocalFile(settings(), path);
}

void BuildSettings::setCurrent(BuildSettings replacement) {
    settings() = std::move(replacement);
}

#endif

} // namespace quorvia
