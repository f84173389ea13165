#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvia {

/// What an operator supplies when building, and where the client keeps its files.
///
/// A build with `QUORVIA_LOCAL_SERVICES` overlays these with the JSON object in the file that the environment
/// variable `QUORVIA_LOCAL_SETTINGS` names. Its members are named like the fields, each is optional, and each is
/// a text or a list of texts.
struct BuildSettings {
    QStringList bootstrapBases;
    QString applicationKey;
    /// The Ed25519 key as base64.
    QString manifestPublicKey;
    QStringList logUploadBases;
    QString logUploadKey;
    QByteArray credentialEntropy;
    /// "name=value" texts that tell this build from others in a crash bundle.
    QStringList reportVariables;

    /// Preferences, the message store, logs and caches. Neither folder need exist yet.
    QString supportFolder;
    /// Shared by every profile and by the host: locks, crash files, downloads in progress.
    QString temporaryFolder;
    /// The user's own, for the stickers.
    QString documentsFolder;

#ifdef QUORVIA_LOCAL_SERVICES
    /// A root certificate (PEM) that is trusted beside the system's; may be empty.
    QByteArray extraTrustedRoot;
    /// When not empty, these replace the fall-back certificate (PEM) and its SHA-256 (lower-case hexadecimal).
    QByteArray fallbackCertificate;
    QString fallbackCertificateDigest;
    /// The WebSocket address at which the local media engine meets its peers.
    QString mediaServiceUrl;

    /// Overlays the current settings with those of a file. Throws when it is unreadable or no JSON object.
    static void loadLocal(const QString& path);
    static void setCurrent(BuildSettings settings);
#endif

    [[nodiscard]] static const BuildSettings& current();
};

} // namespace quorvia
