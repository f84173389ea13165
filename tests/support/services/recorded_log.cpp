/*
 * Sets up the logs on the current session store and turns their lines into JSON for tests. Both
 * readers wait for the lines and pass them through `entriesWithAction`, which keeps their order.
 */
#include "support/services/recorded_log.h"

#include "core/diagnostics/kiv_diagnostics.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/storage/session_store.h"
#include "support/waiting.h"

namespace quorvia::testing {

QList<Json> entriesWithAction(const QStringList& lines, const QString& action) {
    QList<Json> entries;
    for (const QString& line : lines) {
        // Every line is parsed before the filter, so each must be valid JSON, even one of another
        // action.
        const Json entry = Json::parse(line).value();
        if (action.isEmpty() || entry["action"].text() == action) {
            entries.append(entry);
        }
    }
    return entries;
}

RecordedLog::RecordedLog() {
    KivDiagnostics::reset();
    // The store is looked up here, once for each log, so it must be in place before this object is
    // made.
    KivLocalDiagnostics::configure(SessionStore::current());
    KivOperationLog::configure(SessionStore::current(), nullptr);
}

RecordedLog::~RecordedLog() {
    KivDiagnostics::reset();
    KivLocalDiagnostics::shutdown();
}

QList<Json> RecordedLog::events(const QString& action) const {
    return entriesWithAction(await(KivOperationLog::localLogEntries()), action);
}

QList<Json> RecordedLog::milestones(const QString& action) const {
    return entriesWithAction(await(KivLocalDiagnostics::entries()), action);
}

} // namespace quorvia::testing
