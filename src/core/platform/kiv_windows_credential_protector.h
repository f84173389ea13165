#pragma once

#include "base/task.h"

#include <QString>

#include <optional>

namespace quorvia {

/// Seals secrets with the operating system's data protection, through the host. Both operations fail with
/// `HostCallException` or `MissingHostHandlerException`.
class KivWindowsCredentialProtector {
public:
    /// The sealed bytes as Base64. An empty text stays empty.
    Task<QString> protect(QString plaintext) const;

    /// None for a text that is empty or no Base64.
    Task<std::optional<QString>> unprotect(QString encoded) const;
};

} // namespace quorvia
