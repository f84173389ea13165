/*
 * Keeps the set of files whose writes failed because of their folder, fed by the write queue after
 * each write, and signals only when that set changes in a way that matters to the user or to a
 * retry.
 */
#include "features/chat/data/cache/local_write_alarm.h"

#include "core/storage/session_store.h"
#include "features/chat/data/store/store_types.h"

namespace quorvia {

std::optional<QString> unwritableFolderOf(const std::exception& failure) {
    if (const auto* preferences = dynamic_cast<const UnwritableDataFolderException*>(&failure)) {
        return preferences->folder();
    }
    if (const auto* database = dynamic_cast<const DatabaseException*>(&failure)) {
        return database->unwritableFolder();
    }
    return std::nullopt;
}

void LocalWriteAlarm::failed(const QString& file, const std::exception& failure) {
    const std::optional<QString> folder = unwritableFolderOf(failure);
    if (!folder) {
        return;
    }
    // Must be read before the insertion. A second file that fails while the first is still in the
    // set raises nothing.
    const bool wasQuiet = _failing.isEmpty();
    _failing.insert(file);
    if (wasQuiet) {
        emit raised(unwritableDataFolderMessage(*folder));
    }
}

void LocalWriteAlarm::succeeded(const QString& file) {
    // True only for a file that was in the set, so ordinary writes emit nothing.
    if (_failing.remove(file)) {
        emit writable(file);
    }
}

} // namespace quorvia
