#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// How media files are named, found and kept on this machine.
namespace quorvia::local_files {

/// The last non-empty segment, with either kind of slash.
[[nodiscard]] QString filenameFromPath(const QString& path);
[[nodiscard]] QString filenameFromUrl(const QString& url);

/// A name from outside, made of nothing but ASCII letters, digits, ".", "_" and "-".
[[nodiscard]] QString cleanedFilename(QString name);
/// The folder name of a user's files. The id is the server's, so it is not trusted to name a folder.
[[nodiscard]] QString accountFolderName(const QString& userId);

/// In lower-case hexadecimal.
[[nodiscard]] QString sha1Of(const QByteArray& bytes);
/// With its dot: by the image's signature, else by the name, else ".jpg".
[[nodiscard]] QString stickerExtensionForBytes(const QByteArray& bytes, const QString& nameOrUrl);

/// The message's own copy of its media, if that still exists.
Task<std::optional<QString>> ownFileOf(const KivMessage& message);

struct StoredImage {
    QString digest;
    QString path;
};

/// Keeps an image in the folder under its digest, unless it is there already.
Task<StoredImage> storeImage(QString folder, QByteArray bytes, QString name);

} // namespace quorvia::local_files
