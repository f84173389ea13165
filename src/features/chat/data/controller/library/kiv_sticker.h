#pragma once

#include "base/json.h"

#include <QString>

namespace quorvia {

/// One of the user's own stickers: an image on this machine, mirrored on the account as a favorite.
struct KivSticker {
    /// The SHA-1 of the image.
    QString id;
    QString filePath;
    /// In epoch milliseconds.
    qint64 createdAt = 0;
    /// The favorite's id; empty while the account lacks the sticker.
    QString remoteId;
    /// Empty until the image is on the server.
    QString remoteUrl;

    [[nodiscard]] static KivSticker fromJson(const Json& map);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] QString filename() const;
    [[nodiscard]] bool accountSynced() const { return !remoteId.isEmpty() && !remoteUrl.isEmpty(); }
    [[nodiscard]] KivSticker copyWith(const QString& newRemoteId, const QString& newRemoteUrl) const;

    friend bool operator==(const KivSticker&, const KivSticker&) = default;
};

} // namespace quorvia
