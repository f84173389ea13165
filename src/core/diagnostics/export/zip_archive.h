#pragma once

#include "base/task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace quorvia {

struct ZipEntry {
    /// A file whose bytes are streamed into the archive.
    struct File {
        QString path;
    };

    QString name;
    std::variant<QByteArray, File> content;

    /// A text entry in which every line ends with a line feed.
    [[nodiscard]] static ZipEntry ofLines(QString name, const QStringList& lines);
};

/// Writes the archive on a worker and replaces the file at `path` only when the new one is whole.
/// Fails with the file's own error, or with `encodingFailure` when the archive cannot be encoded.
Task<> writeZipArchive(QString path, QList<ZipEntry> entries, QString encodingFailure);

/// Appends ".zip" unless the path ends with it, in any case.
[[nodiscard]] QString withZipSuffix(const QString& path);

} // namespace quorvia
