#pragma once

#include "base/json.h"

#include <QFileInfo>
#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

/// The files that one crash of the host left in the temporary folder.
struct KivNativeCrashArtifact {
    QString markerFile;
    std::optional<QString> dumpFile;
    QList<Json> records;

    /// The marker's identity.
    [[nodiscard]] QString markerName() const { return QFileInfo(markerFile).fileName(); }
};

} // namespace quorvia
