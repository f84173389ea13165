#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <list>

namespace quorvia::testing {

/// While it lives, every write to a file that a connection opens fails as an input or output error with the operating
/// system's error number given, as a disk reports what the database does not sort out itself. A full disk (`ENOSPC`)
/// fails as the system's own layer reports it, which tells no error number.
class FailingWrites {
public:
    explicit FailingWrites(int systemError) {
        failure = systemError;
        real = sqlite3_vfs_find(nullptr);
        failing = *real;
        failing.zName = "failing_writes";
        failing.xOpen = &open;
        sqlite3_vfs_register(&failing, 1);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
    ~FailingWrites() {
        failure = 0;
        sqlite3_vfs_register(real, 1);
        sqlite3_vfs_unregister(&failing);
    }

private:
    /// Files of different kinds lock differently, so each kind of file keeps its own methods, less the write.
    struct Kind {
        const sqlite3_io_methods* real;
        sqlite3_io_methods failing;
    };

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        const int status = real->xOpen(real, name, file, flags, outFlags);
        if (status == SQLITE_OK && file->pMethods) {
            auto kind = std::ranges::find(kinds, file->pMethods, &Kind::real);
            if (kind == kinds.end()) {
                kind = kinds.insert(kinds.end(), {file->pMethods, *file->pMethods});
                kind->failing.xWrite = &write;
            }
            file->pMethods = &kind->failing;
        }
        return status;
    }

    static int write(sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset) {
        if (failure == 0) {
            const auto kind = std::ranges::find(kinds, file->pMethods, [](const Kind& each) { return &each.failing; });
            return kind->real->xWrite(file, bytes, size, offset);
        }
        errno = failure;
        return failure == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }

    static inline int failure = 0;
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs failing{};
    static inline std::list<Kind> kinds;
};

} // namespace quorvia::testing
