#pragma once

#include "base/json.h"
#include "base/task.h"
#include "core/diagnostics/log_event.h"
#include "core/diagnostics/native_crash_artifact.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvia {

class KivBootstrapDomainManager;
class SessionStore;

/// The process-wide log of what the client does. Every event goes to a local file and, through a queue in the
/// preferences, to the log service. It records nothing until it is configured, and no operation fails.
///
///     KivOperationLog::record(u"im"_s, u"connect"_s, {.result = u"error"_s, .details = Json::object({{"try", 2}})});
///
/// A user action with an end is best logged through `TracedAction`.
class KivOperationLog {
public:
    KivOperationLog() = delete;

    /// Starts the background work. The manager may be null.
    static void configure(std::shared_ptr<SessionStore> store,
                          std::shared_ptr<KivBootstrapDomainManager> bootstrapManager);
    /// Stops the background work without persisting or uploading anything.
    static void shutdown();
    /// Shuts down and forgets the mode, the page and the unsaved events too, as in a new process.
    static void reset();

    /// Queues the event at once; the disk and the network follow in the background.
    static void record(const QString& category, const QString& action, const LogEvent& event = {});

    /// Records the start of a user action and answers its trace id, which the events of the next 20 seconds carry.
    static QString beginAction(const QString& action, const QString& targetType, const ActionStart& start = {});
    static void finishAction(const QString& action, const QString& targetId, const QString& targetType,
                             const QString& traceId, const ActionFinish& finish = {});
    [[nodiscard]] static std::optional<QString> activeTraceId();

    /// Records a page view when the name differs from the current page's.
    static void setPage(const QString& name);
    [[nodiscard]] static QString currentPage();

    /// Records nothing while `elapsed` is below `budget`.
    static void recordPerformanceOverrun(const QString& action, std::chrono::microseconds budget, const Json& details,
                                         std::chrono::microseconds elapsed);

    struct FlushOptions {
        bool waitForNetwork;
    };

    /// One upload pass; ends at once when another is running.
    static Task<> flush();
    /// Persists the queue and starts an upload pass, which is awaited only when asked for.
    static Task<> flushNow(FlushOptions options = {});
    /// Waits until every event so far is on disk. Uploads nothing.
    static Task<> flushLocalNow();
    /// The lines of the local file, after all pending writes.
    static Task<QStringList> localLogEntries();

    /// What the host's crashes in this profile left behind, sorted by marker name.
    static Task<QList<KivNativeCrashArtifact>> nativeCrashArtifacts();
    static Task<QList<KivNativeCrashArtifact>> unexportedNativeCrashArtifacts();
    static Task<> markNativeCrashArtifactsExported(QList<KivNativeCrashArtifact> artifacts);
    /// Ends once the crashes that `configure` found have been logged.
    static Task<> waitForNativeCrashRecovery();
};

} // namespace quorvia
