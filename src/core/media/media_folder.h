#pragma once

#include <QFile>
#include <QString>
#include <QUrl>

/// The files of the media cache. Whatever touches the disk blocks, and belongs on a worker.
namespace quorvia::media_folder {

/// The image extension that the URL's path ends in, in lower case and with its dot, or an empty text.
[[nodiscard]] QString imageExtensionOf(const QUrl& url);
[[nodiscard]] QString cacheFileOf(const QString& url);

/// Whether the file is there and not empty. If so, it is marked as used now.
[[nodiscard]] bool touchIfValid(const QString& cacheFile);

/// Deletes the files that were used longest ago until the folder is within its limit.
void prune(const QString& folder);

/// A download in progress, which becomes the cache file only when it is whole and is deleted otherwise.
/// Its operations throw `FileException`.
class PartialFile {
public:
    /// Profiles run side by side and may fetch one URL at once, so each has a partial file of its own.
    PartialFile(QString cacheFile, int profile);
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile();

    void append(const QByteArray& chunk);
    void commit();

private:
    QString _cacheFile;
    QFile _file;
    bool _committed = false;
};

} // namespace quorvia::media_folder
