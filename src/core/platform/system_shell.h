#pragma once

#include "base/task.h"

#include <QString>

namespace quorvia {

/// Hands things to other programs, never through a command interpreter.
class SystemShell {
public:
    virtual ~SystemShell() = default;

    [[nodiscard]] static SystemShell& current();

    /// Puts another shell in the system's place; null brings the system's back.
    static void replace(SystemShell* shell);

    /// Gives an absolute path or an address to the system's open call, and answers false when that refuses it.
    /// The target is not checked: whatever came from outside goes through `KivFileOpener`.
    virtual Task<bool> open(QString target) = 0;

    /// Starts the running program once more, detached and without arguments.
    [[nodiscard]] virtual bool startOwnProgram() = 0;
};

} // namespace quorvia
