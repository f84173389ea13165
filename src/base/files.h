#pragma once

#include "base/error_hook.h"

#include <QByteArray>
#include <QString>

/// Whole files. These calls block, so they belong on a worker.
namespace quorvia {

class FileException : public Error {
public:
    FileException(const QString& path, const QString& reason);
};

/// The last component of a path written with either separator, as both reach us from Windows; reads no disk.
[[nodiscard]] QString fileNameOf(const QString& path);

/// The local path that a path or a "file:" address names, trimmed; reads no disk.
[[nodiscard]] QString localFilePath(const QString& pathOrAddress);

/// Throws `FileException`.
[[nodiscard]] QByteArray readFile(const QString& path);

/// Creates the folder, writes under a temporary name, flushes to disk and renames, so that the path always holds
/// either the old or the new content. Throws `FileException`.
void writeFileAtomically(const QString& path, QByteArrayView content);

} // namespace quorvia
