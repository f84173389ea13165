/*
 * Joins the parts of the operation log into one process-wide pipeline. `record` builds an event
 * and gives it to the identity stamp, whose sink is `BoundLog::enqueue`; from there the text goes
 * to the queue and the local file, and an upload is scheduled. `memory` survives a shutdown,
 * whereas `bound` is null outside `configure` and `shutdown` and has to be tested before use. Page
 * and trace live in `memory`, so they are tracked even while nothing is recorded.
 */
#include "core/diagnostics/kiv_operation_log.h"

#include "base/async.h"
#include "base/before_qt_ends.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/log/crash_markers.h"
#include "core/diagnostics/log/event_builder.h"
#include "core/diagnostics/log/identity_stamp.h"
#include "core/diagnostics/log/local_log_file.h"
#include "core/diagnostics/log/log_mode.h"
#include "core/diagnostics/log/log_queue.h"
#include "core/diagnostics/log/log_uploader.h"
#include "core/diagnostics/log/trace_context.h"
#include "core/network/http_client.h"
#include "core/storage/session_store.h"

#include <QDir>

#include <utility>

namespace quorvia {

namespace {

constexpr auto kFirstUploadDelay = 1s;
constexpr auto kUploadDelay = 2s;

/// What outlasts a shutdown.
struct Memory {
    // Stays at full until the poller gets its first answer, so early events are not filtered.
    // `LogModePoller` writes to this field through a reference.
    KivLogMode mode = KivLogMode::full;
    TraceContext context;
    // `LogQueue` works directly on this list. Events that were not yet persisted at a shutdown are
    // therefore still here for the next `configure`.
    QStringList unsavedEvents;
};

QString localLogPath() {
    return QDir(BuildSettings::current().supportFolder)
        .filePath(u"quorvia-operation%1.jsonl"_s.arg(SessionStore::fileNameSuffix()));
}

/// All that exists only between `configure` and `shutdown`.
struct BoundLog : QObject {
    BoundLog(Memory& memory, const LogModePoller::Services& services, Clock& clock)
        : file(localLogPath()),
          queue(services.store, clock, memory.unsavedEvents),
          uploader(queue, services.client, clock),
          poller(memory.mode, services, clock),
          identity(services.store, clock, [this](const QString& eventText) { enqueue(eventText); }),
          markers(services.store) {
        // Scheduled without waiting for an event, so that what an earlier run left in the stored
        // queue goes out even if nothing new is logged.
        uploader.schedule(kFirstUploadDelay);
    }

    // Called by the identity stamp with the finished text, never directly by `record`. An event
    // that still waits for its identity is in neither the queue nor the file.
    void enqueue(const QString& eventText) {
        queue.add(eventText);
        file.append(eventText);
        uploader.schedule(kUploadDelay);
    }

    Task<> flushLocal() {
        // Has to come first: events held back by the stamp reach the queue and the file only
        // through its sink, and the two waits below would miss them.
        co_await identity.drained();
        co_await whenAll(queue.persist(), file.drained());
    }

    Task<> flushNow(bool waitForNetwork) {
        co_await flushLocal();
        if (waitForNetwork) {
            // A pass that is already running may have started before the events persisted above,
            // so a caller who waits gets one that follows it.
            co_await uploader.flushAfterRunningPass();
        } else {
            uploader.flush();
        }
    }

    // The order of these members matters. They are destroyed from the bottom up, so `identity`,
    // whose sink uses the queue, the file and the uploader, goes before those three, and the
    // uploader goes before the queue it refers to.
    LocalLogFile file;
    LogQueue queue;
    LogUploader uploader;
    LogModePoller poller;
    IdentityStamp identity;
    CrashMarkers markers;
    Task<> recovery = Task<>::ready();
};

Memory memory;
// Declared after `memory` because the bound log holds references into it and must be destroyed
// first.
std::unique_ptr<BoundLog> bound;

/// Waits for work of the bound log. A shutdown in between ends the wait, but not the caller.
template <std::invocable<BoundLog&> Work>
Task<> whileBound(Work work) {
    // `work` runs before this function returns, so a callable may capture the caller's locals by
    // reference as long as the task it answers does not keep them.
    return bound ? settled(work(*bound)) : Task<>::ready();
}

Json actionDetails(Json details, Key stateKey, const Json& state, const Json& callerDetails) {
    // An empty state leaves its key out altogether, so a reader can tell that no state was given.
    if (state.size() > 0) {
        details.set(stateKey, state);
    }
    return details.merge(callerDetails);
}

} // namespace

void KivOperationLog::configure(std::shared_ptr<SessionStore> store,
                                std::shared_ptr<KivBootstrapDomainManager> bootstrapManager) {
    runBeforeQtEnds(&KivOperationLog::shutdown);

    Clock& clock = Clock::current();
    // The old log must be gone before the new one is built. With the assignment below alone, both
    // would exist for a moment and share the same memory and the same local file.
    bound.reset();
    bound = std::make_unique<BoundLog>(
        memory,
        LogModePoller::Services{std::move(store), std::move(bootstrapManager), std::make_shared<HttpClient>(clock)},
        clock);
    // Started only after `bound` is set, because the recovery logs through `record`, which drops
    // events while `bound` is null.
    bound->recovery = bound->markers.recover();
}

void KivOperationLog::shutdown() {
    bound.reset();
    memory.context.endTrace();
}

void KivOperationLog::reset() {
    // Comes before the memory is cleared, so that no poller or queue is left that could write to
    // it afterwards.
    shutdown();
    memory = {};
}

void KivOperationLog::record(const QString& category, const QString& action, const LogEvent& event) {
    if (bound && isRecordedIn(memory.mode, category, event.result)) {
        // The event is built here and not after the identity has been read, so its time, page and
        // trace are those of the call.
        bound->identity.add(buildEvent(category, action, event, memory.context, Clock::current().now()));
    }
}

QString KivOperationLog::beginAction(const QString& action, const QString& targetType, const ActionStart& start) {
    // The trace begins even if the mode keeps the event below out of the log; the caller gets a
    // usable id either way.
    QString traceId = memory.context.beginTrace(action, Clock::current().now());
    record(u"ui_action"_s, action,
           {.traceId = traceId,
            .page = start.page,
            .targetType = targetType,
            .targetId = start.targetId,
            .details = actionDetails(Json::object({{"phase", "start"}, {"input", start.input}}), "stateBefore",
                                     start.stateBefore, start.details)});
    return traceId;
}

void KivOperationLog::finishAction(const QString& action, const QString& targetId, const QString& targetType,
                                   const QString& traceId, const ActionFinish& finish) {
    // Sets no page, so the event takes the current one. The trace is not ended here either: later
    // events without an id of their own may still pick it up.
    record(u"ui_action"_s, action,
           {.result = finish.result,
            .message = finish.message,
            .traceId = traceId,
            .targetType = targetType,
            .targetId = targetId,
            .details =
                actionDetails(Json::object({{"phase", "finish"}}), "stateAfter", finish.stateAfter, finish.details)});
}

std::optional<QString> KivOperationLog::activeTraceId() {
    return memory.context.activeTraceId(Clock::current().now());
}

void KivOperationLog::setPage(const QString& name) {
    // The context changes page before the event is built, which is why the event itself already
    // carries the new page and the old one survives only as `from`.
    if (const std::optional<QString> previous = memory.context.enterPage(name)) {
        record(u"navigation"_s, u"page_view"_s, {.details = Json::object({{"from", previous}, {"to", currentPage()}})});
    }
}

QString KivOperationLog::currentPage() {
    return memory.context.page();
}

void KivOperationLog::recordPerformanceOverrun(const QString& action, std::chrono::microseconds budget,
                                               const Json& details, std::chrono::microseconds elapsed) {
    // Meeting the budget exactly counts as an overrun: with a budget of 100 ms, 99 ms is ignored
    // and 100 ms is recorded.
    if (elapsed < budget) {
        return;
    }
    Json figures = Json::object({{"elapsedMs", toMilliseconds(elapsed)}, {"budgetMs", toMilliseconds(budget)}});
    // The result `error` lets overruns through in the mode that keeps only errors.
    record(
        u"performance"_s, action,
        {.result = u"error"_s, .message = u"client_performance_budget_exceeded"_s, .details = figures.merge(details)});
}

Task<> KivOperationLog::flush() {
    return whileBound([](BoundLog& log) { return log.uploader.flush(); });
}

Task<> KivOperationLog::flushNow(FlushOptions options) {
    return whileBound([options](BoundLog& log) { return log.flushNow(options.waitForNetwork); });
}

Task<> KivOperationLog::flushLocalNow() {
    return whileBound([](BoundLog& log) { return log.flushLocal(); });
}

Task<QStringList> KivOperationLog::localLogEntries() {
    co_await whileBound([](BoundLog& log) { return log.identity.drained(); });
    // Tested again because a shutdown may have come during the wait above.
    co_return bound ? co_await bound->file.lines() : QStringList();
}

Task<QList<KivNativeCrashArtifact>> KivOperationLog::nativeCrashArtifacts() {
    return findNativeCrashArtifacts();
}

Task<QList<KivNativeCrashArtifact>> KivOperationLog::unexportedNativeCrashArtifacts() {
    return bound ? bound->markers.unexported() : Task<QList<KivNativeCrashArtifact>>::ready();
}

Task<> KivOperationLog::markNativeCrashArtifactsExported(QList<KivNativeCrashArtifact> artifacts) {
    // The capture by reference holds because `whileBound` calls the lambda at once, and the list
    // is moved into the parameter of `markExported` there.
    return whileBound([&artifacts](BoundLog& log) { return log.markers.markExported(std::move(artifacts)); });
}

Task<> KivOperationLog::waitForNativeCrashRecovery() {
    return whileBound([](BoundLog& log) { return log.recovery; });
}

} // namespace quorvia
