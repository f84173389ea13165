#pragma once

#include "base/task.h"
#include "shared/components/image/picture.h"

#include <QByteArray>
#include <QString>

namespace quorvia {

/// Where an image comes from: the first of its three sources that is there. Equal providers share one decoded
/// picture per size, in a process-wide cache of bounded size.
struct KivMediaImageProvider {
    QString url;       ///< Loaded through `KivMediaCache`.
    QString localPath; ///< Preferred to the URL while the file exists.
    QByteArray bytes;  ///< An encoded image, preferred to both.

    [[nodiscard]] KivMediaImageProvider trimmed() const;
    [[nodiscard]] bool isEmpty() const { return url.isEmpty() && localPath.isEmpty() && bytes.isEmpty(); }

    /// The picture if it is decoded already, else null.
    [[nodiscard]] SharedPicture cachedImage(DecodeTarget target) const;
    /// Null when no source is there or it holds no image; fails when the download does.
    Task<SharedPicture> loadImage(DecodeTarget target) const;

    /// Whether a load ended without a picture in the last half minute.
    [[nodiscard]] bool failedRecently() const;

    /// Forgets every decoded picture and failure.
    static void clearCache();

    friend bool operator==(const KivMediaImageProvider&, const KivMediaImageProvider&) = default;
};

} // namespace quorvia
