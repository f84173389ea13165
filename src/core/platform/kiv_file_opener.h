#pragma once

#include "base/task.h"

#include <QString>

#include <exception>

namespace quorvia {

class KivFileOpener {
public:
    KivFileOpener() = delete;

    /// Opens a local file or an http(s) address with the program that the system associates with it.
    /// Fails with a `HostCallException` whose code is "invalid_path" or "open_failed".
    static Task<> open(QString path);

    [[nodiscard]] static bool isImagePath(const QString& path);

    /// What to tell the user about a failure of `open` or of the file action that led to it.
    [[nodiscard]] static QString errorMessage(const std::exception& error);
};

} // namespace quorvia
