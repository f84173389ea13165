/*
 * Finds the crash markers in the temporary folder, logs the new ones and keeps track of which were
 * dealt with. Listing and parsing run on a worker; the results are then filtered against lists of
 * marker names in the preferences. `recover` and `markExported` both end in `_remember`, each with
 * its own key, so a marker can be reported and still count as unexported.
 */
#include "core/diagnostics/log/crash_markers.h"

#include "base/worker.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/bounded_list.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/storage/session_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace quorvia {

namespace {

using Artifacts = QList<KivNativeCrashArtifact>;

const QString kReportedKey = u"kiv.windows.nativeCrash.reportedMarkers"_s;
const QString kExportedKey = u"kiv.windows.nativeCrash.exportedMarkers"_s;
// Applies to each of the two lists separately.
constexpr qsizetype kMaxRemembered = 100;

QList<Json> readRecords(const QString& markerPath) {
    QFile marker(markerPath);
    // A file that cannot be opened or is not valid UTF-8 counts as empty and yields no records.
    const QString text =
        marker.open(QIODevice::ReadOnly) ? decodeStrictUtf8(marker.readAll()).value_or(QString()) : QString();
    QList<Json> records;
    for (const QString& line : text.split(u'\n')) {
        if (isBlank(line)) {
            continue;
        }
        const std::optional<Json> record = Json::parse(line);
        if (!record) {
            // Reading stops at the first line that is not JSON, but a valid value that is no
            // object is merely passed over. The lines `{"a":1}`, `7`, `{"b":` and `{"c":2}` yield
            // only the first object.
            break;
        }
        if (record->isObject()) {
            records.append(*record);
        }
    }
    return records;
}

Artifacts listArtifacts(const QDir& folder, int profile) {
    // For profile 1 this takes `quorvia-native-crash-profile-1-70-5.jsonl` but neither
    // `-profile-12-70-5` nor a number with a leading zero. The captured part is the name without
    // its extension, from which the dump's name is made.
    const QRegularExpression markerName(
        uR"(\A(quorvia-native-crash-profile-%1-[1-9][0-9]*-[1-9][0-9]*)\.jsonl\z)"_s.arg(profile));
    QStringList names = folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    names = names.filter(markerName);
    // Sorts as text, not by number: `-10.jsonl` comes before `-9.jsonl`.
    names.sort();

    Artifacts artifacts;
    for (const QString& name : std::as_const(names)) {
        const QString dump = folder.filePath(markerName.match(name).captured(1) + u".dmp"_s);
        artifacts.append({.markerFile = folder.filePath(name),
                          .dumpFile = QFile::exists(dump) ? std::optional(dump) : std::nullopt,
                          .records = readRecords(folder.filePath(name))});
    }
    return artifacts;
}

Artifacts without(Artifacts artifacts, const QStringList& markerNames) {
    artifacts.removeIf([&](const auto& artifact) { return markerNames.contains(artifact.markerName()); });
    return artifacts;
}

void logCrash(const KivNativeCrashArtifact& artifact) {
    // One event for each record, so a marker with three records gives three events, tied together
    // by `markerFile`.
    for (const Json& record : artifact.records) {
        KivOperationLog::record(
            u"crash"_s, u"native_windows_crash_recovered"_s,
            {.result = u"error"_s,
             .message = u"Windows native exception marker recovered"_s,
             .details = record.with({{"markerFile", artifact.markerName()}, {"profile", SessionStore::profile()}})});
    }
}

} // namespace

Task<Artifacts> findNativeCrashArtifacts() {
    // Folder and profile are read on the calling thread and copied into the job, so the worker
    // touches no shared settings.
    return runOnWorker([folder = BuildSettings::current().temporaryFolder, profile = SessionStore::profile()] {
        return listArtifacts(QDir(folder), profile);
    });
}

CrashMarkers::CrashMarkers(std::shared_ptr<SessionStore> store) : _store(std::move(store)) {}

Task<> CrashMarkers::recover() {
    try {
        const QStringList reported = co_await _store->readStringList(kReportedKey);
        const Artifacts fresh = without(co_await findNativeCrashArtifacts(), reported);
        for (const KivNativeCrashArtifact& artifact : fresh) {
            logCrash(artifact);
        }
        // Comes after the logging on purpose. If the write fails, the same crashes are logged
        // again at the next start; the other order could lose them.
        co_await _remember(kReportedKey, fresh);
    } catch (const std::exception&) {
        // The markers are taken up again at the next start.
    }
}

Task<Artifacts> CrashMarkers::unexported() {
    const Artifacts all = co_await findNativeCrashArtifacts();
    try {
        co_return without(all, co_await _store->readStringList(kExportedKey));
    } catch (const std::exception&) {
        // Without the list of exported names, every artifact is offered rather than none.
        co_return all;
    }
}

Task<> CrashMarkers::markExported(Artifacts artifacts) {
    try {
        co_await _remember(kExportedKey, artifacts);
    } catch (const std::exception&) {
        // At worst the export is offered once more.
    }
}

Task<> CrashMarkers::_remember(QString key, Artifacts artifacts) {
    QStringList added;
    for (const KivNativeCrashArtifact& artifact : std::as_const(artifacts)) {
        added.append(artifact.markerName());
    }
    // Artifacts without a marker name cannot be recognised later, so they are not stored.
    added.removeAll(QString());
    added.removeDuplicates();
    if (added.isEmpty()) {
        co_return;
    }
    QStringList names = co_await _store->readStringList(key);
    // Names that are already known move to the end and count as new when the list is cut. With a,
    // b, c stored and b, d added, the result is a, c, b, d.
    names.removeIf([&](const QString& name) { return added.contains(name); });
    names.append(added);
    keepNewest(names, kMaxRemembered);
    // Failures of the store are passed on; both callers catch them.
    co_await _store->writeStringList(key, names);
}

} // namespace quorvia
