#pragma once

#include <QString>

namespace quorvia {

class AppBrand {
public:
    AppBrand() = delete;

    /// Shown for a user whose own name is empty.
    [[nodiscard]] static QString userDisplayName() { return QStringLiteral("Quorvia用户"); }
};

} // namespace quorvia
