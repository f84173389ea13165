#pragma once

#include <QStringList>

namespace quorvia {

class AppConfig {
public:
    AppConfig() = delete;

    /// The build's log upload bases that are plain HTTPS origins, each once and without a trailing slash.
    [[nodiscard]] static QStringList operationLogBases();
};

} // namespace quorvia
