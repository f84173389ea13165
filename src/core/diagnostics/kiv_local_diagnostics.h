#pragma once

#include "base/json.h"
#include "base/task.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorvia {

class SessionStore;

/// A short history of start-up and configuration milestones, kept in the preferences and never uploaded.
class KivLocalDiagnostics {
public:
    KivLocalDiagnostics() = delete;

    struct Milestone {
        QString result = QStringLiteral("info");
        Json details;
    };

    /// Nothing is recorded before `configure` or after `shutdown`.
    static void configure(std::shared_ptr<SessionStore> store);
    static void shutdown();

    /// Ends when the entry is on disk, and never fails.
    static Task<> record(const QString& action, const Milestone& milestone);
    static Task<> record(const QString& action);

    /// One JSON text per entry, oldest first.
    static Task<QStringList> entries();
};

} // namespace quorvia
