#include "core/diagnostics/kiv_local_diagnostics.h"

#include "base/async.h"
#include "base/before_qt_ends.h"
#include "core/config/app_version.h"
#include "core/diagnostics/bounded_list.h"
#include "core/diagnostics/redaction.h"
#include "core/storage/session_store.h"

#include <utility>

namespace quorvia {

namespace {

const QString kEntriesKey = u"kiv.windows.startupDiagnostics"_s;
constexpr qsizetype kMaxEntries = 300;

class History : public std::enable_shared_from_this<History> {
public:
    explicit History(std::shared_ptr<SessionStore> store) : _store(std::move(store)) {}

    Task<> append(QString entry) {
        return _writes.add([self = shared_from_this(), entry] { return self->_write(entry); });
    }

    Task<QStringList> entries() {
        co_await _writes.drained();
        co_return co_await _store->readStringList(kEntriesKey);
    }

private:
    Task<> _write(QString entry) {
        try {
            QStringList entries = co_await _store->readStringList(kEntriesKey);
            entries.append(entry);
            keepNewest(entries, kMaxEntries);
            co_await _store->writeStringList(kEntriesKey, entries);
        } catch (const std::exception&) {
            // A milestone is not worth failing the step that it marks.
        }
    }

    std::shared_ptr<SessionStore> _store;
    TaskQueue _writes;
};

std::shared_ptr<History> history;

} // namespace

void KivLocalDiagnostics::configure(std::shared_ptr<SessionStore> store) {
    runBeforeQtEnds(&KivLocalDiagnostics::shutdown);
    history = std::make_shared<History>(std::move(store));
}

void KivLocalDiagnostics::shutdown() {
    history.reset();
}

Task<> KivLocalDiagnostics::record(const QString& action, const Milestone& milestone) {
    if (!history) {
        return Task<>::ready();
    }
    const Json entry = Json::object({
        {"occurredAt", toIsoText(Clock::current().now(), TimeZone::utc)},
        {"action", cutText(action, 100)},
        {"result", cutText(milestone.result, 24)},
        {"platform", kPlatformName.toString()},
        {"appVersion", kAppVersionWithBuild.toString()},
        {"profile", QString::number(SessionStore::profile())},
        {"details", sanitizedMilestoneDetails(milestone.details)},
    });
    return history->append(entry.encode());
}

Task<> KivLocalDiagnostics::record(const QString& action) {
    return record(action, {});
}

Task<QStringList> KivLocalDiagnostics::entries() {
    return history ? history->entries() : Task<QStringList>::ready();
}

} // namespace quorvia
