#pragma once

#include "base/task.h"
#include "core/diagnostics/native_crash_artifact.h"

#include <QList>
#include <QObject>

#include <memory>

namespace quorvia {

class SessionStore;

/// The crash files of this process's profile, sorted by marker name. What cannot be read is left out.
Task<QList<KivNativeCrashArtifact>> findNativeCrashArtifacts();

/// Remembers which of the host's crash markers have been logged and which exported. No operation fails.
class CrashMarkers : public QObject {
public:
    explicit CrashMarkers(std::shared_ptr<SessionStore> store);

    /// Writes the records of every marker not yet reported into the operation log.
    Task<> recover();
    Task<QList<KivNativeCrashArtifact>> unexported();
    Task<> markExported(QList<KivNativeCrashArtifact> artifacts);

private:
    Task<> _remember(QString key, QList<KivNativeCrashArtifact> artifacts);

    std::shared_ptr<SessionStore> _store;
};

} // namespace quorvia
