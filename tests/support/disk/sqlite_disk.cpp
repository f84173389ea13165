#include "support/disk/sqlite_disk.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorvia::testing {
namespace {

/// The files of a database that a kill leaves behind. The shared-memory index is rebuilt by the next opening.
constexpr std::array<const char*, 3> kSuffixes{"", "-wal", "-journal"};

/// Files of different kinds lock differently, so each kind of file keeps its own methods, less the write and the
/// close.
struct Kind {
    const sqlite3_io_methods* real;
    sqlite3_io_methods layered;
};

struct PlannedCopy {
    std::string database;
    std::string copy;
    int writesLeft = 0;
    bool made = false;
};

/// What the layer knows, shared by the threads that connections run on.
struct Layer {
    std::mutex mutex;
    int failure = 0;
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs layered{};
    /// Never shrinks: a connection that outlives the layer still calls through the methods it was given.
    std::list<Kind> kinds;
    /// The names of the open files that belong to a database.
    std::map<const sqlite3_file*, std::string> names;
    std::optional<PlannedCopy> copy;
};

Layer& layer() {
    static Layer shared;
    return shared;
}

void copyFiles(const std::string& database, const std::string& copy) {
    namespace fs = std::filesystem;
    for (const char* suffix : kSuffixes) {
        const fs::path from = database + suffix;
        const fs::path to = copy + suffix;
        std::error_code ignored;
        fs::remove(to, ignored);
        if (fs::exists(from)) {
            fs::copy_file(from, to);
        }
    }
}

bool belongsTo(const std::string& name, const std::string& database) {
    return std::ranges::any_of(kSuffixes, [&](const char* suffix) { return name == database + suffix; });
}

const Kind& kindOf(const sqlite3_file* file) {
    return *std::ranges::find(layer().kinds, file->pMethods, [](const Kind& each) { return &each.layered; });
}

int write(sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset) {
    Layer& shared = layer();
    const sqlite3_io_methods* real = nullptr;
    {
        const std::scoped_lock lock(shared.mutex);
        real = kindOf(file).real;
        const auto name = shared.names.find(file);
        if (PlannedCopy* const plan = shared.copy ? &*shared.copy : nullptr;
            plan && !plan->made && name != shared.names.end() && belongsTo(name->second, plan->database) &&
            plan->writesLeft-- == 0) {
            // While writes fail the files do not change, so `finishCopy` makes the same copy later, when the files
            // outside SQLite may be written again.
            if (shared.failure == 0) {
                copyFiles(plan->database, plan->copy);
                plan->made = true;
            }
        }
        if (shared.failure != 0) {
            errno = shared.failure;
            return shared.failure == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        }
    }
    return real->xWrite(file, bytes, size, offset);
}

int close(sqlite3_file* file) {
    const sqlite3_io_methods* real = nullptr;
    {
        const std::scoped_lock lock(layer().mutex);
        layer().names.erase(file);
        real = kindOf(file).real;
    }
    return real->xClose(file);
}

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    Layer& shared = layer();
    const int status = shared.real->xOpen(shared.real, name, file, flags, outFlags);
    if (status != SQLITE_OK || !file->pMethods) {
        return status;
    }
    const std::scoped_lock lock(shared.mutex);
    auto kind = std::ranges::find(shared.kinds, file->pMethods, &Kind::real);
    if (kind == shared.kinds.end()) {
        kind = shared.kinds.insert(shared.kinds.end(), {file->pMethods, *file->pMethods});
        kind->layered.xWrite = &write;
        kind->layered.xClose = &close;
    }
    file->pMethods = &kind->layered;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) {
        shared.names[file] = name;
    }
    return status;
}

} // namespace

SqliteDisk::SqliteDisk() {
    Layer& shared = layer();
    const std::scoped_lock lock(shared.mutex);
    shared.failure = 0;
    shared.copy.reset();
    shared.real = sqlite3_vfs_find(nullptr);
    shared.layered = *shared.real;
    shared.layered.zName = "quorvia_test_disk";
    shared.layered.xOpen = &open;
    sqlite3_vfs_register(&shared.layered, 1);
}

SqliteDisk::~SqliteDisk() {
    Layer& shared = layer();
    const std::scoped_lock lock(shared.mutex);
    shared.failure = 0;
    shared.copy.reset();
    sqlite3_vfs_register(shared.real, 1);
    sqlite3_vfs_unregister(&shared.layered);
}

void SqliteDisk::failWrites(int systemError) {
    const std::scoped_lock lock(layer().mutex);
    layer().failure = systemError;
}

void SqliteDisk::copyBeforeWrite(const QString& database, const QString& copy, int writes) {
    const std::scoped_lock lock(layer().mutex);
    // SQLite names a file by its full path, with links resolved.
    const std::string path = std::filesystem::weakly_canonical(database.toStdString()).string();
    layer().copy = PlannedCopy{.database = path, .copy = copy.toStdString(), .writesLeft = writes};
}

bool SqliteDisk::finishCopy() {
    Layer& shared = layer();
    const std::scoped_lock lock(shared.mutex);
    if (!shared.copy) {
        return false;
    }
    const PlannedCopy plan = *std::exchange(shared.copy, std::nullopt);
    if (!plan.made) {
        copyFiles(plan.database, plan.copy);
    }
    // A plan whose count ran out while writes failed struck at a write too.
    return plan.made || plan.writesLeft < 0;
}

void copyDatabaseFiles(const QString& database, const QString& copy) {
    copyFiles(database.toStdString(), copy.toStdString());
}

FullDisk::FullDisk(SqliteDisk& disk) : _disk(disk) {
    _disk.failWrites(ENOSPC);
    // A file that would grow past the limit refuses the write; at zero, every write to a file does.
    getrlimit(RLIMIT_FSIZE, &_limit);
    _signal = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{.rlim_cur = 0, .rlim_max = _limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &none);
}

FullDisk::~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &_limit);
    std::signal(SIGXFSZ, _signal);
    _disk.failWrites(0);
}

} // namespace quorvia::testing
