#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

/// How the profiles' preferences lie on disk. The calls that touch files block, so they belong on a worker.
namespace quorvia {

/// The name of a profile's file without its extension.
[[nodiscard]] QString preferencesBaseName(int profile);
[[nodiscard]] QString preferencesPath(const QString& folder, const QString& baseName);
[[nodiscard]] QString profileScopedKey(qint64 profile, const QString& key);

/// The texts of a stored list, without its elements of other kinds.
[[nodiscard]] QStringList textsIn(const Json& list);

/// Moves the file to a free ".corrupt-" name and answers its new path; none if there is no file.
/// Throws `FileException`.
std::optional<QString> kivBackupCorruptPreferencesFile(const QString& folder, const QString& baseName, qint64 nowMs);

/// The text lists that the profiles hold under a key, joined in profile order. Unreadable files are skipped.
[[nodiscard]] QStringList kivReadWindowsProfileStringLists(const QString& folder, const QString& key);

} // namespace quorvia
