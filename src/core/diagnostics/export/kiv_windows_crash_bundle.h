#pragma once

#include "base/task.h"
#include "core/diagnostics/native_crash_artifact.h"

#include <QList>
#include <QString>

namespace quorvia {

struct KivWindowsCrashExport {
    qsizetype markerCount = 0;
    qsizetype dumpCount = 0;
};

/// The archive of crash files and logs that a user hands to support. The client never uploads it.
/// `chooseAndExportCrashBundle`, among the shared components, asks the user where to put it.
class KivWindowsCrashBundle {
public:
    KivWindowsCrashBundle() = delete;

    /// Marks the artefacts exported once the archive is on disk; after a failure nothing is marked.
    static Task<KivWindowsCrashExport> exportToPath(QString path, QList<KivNativeCrashArtifact> artifacts);

    [[nodiscard]] static QString reportName();
    [[nodiscard]] static QString suggestedFileName(qint64 milliseconds);
};

} // namespace quorvia
