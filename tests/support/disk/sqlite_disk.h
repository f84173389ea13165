#pragma once

#include <QString>

#include <sys/resource.h>

#include <csignal>

namespace quorvia::testing {

/// While it lives, SQLite reaches the files that its connections open from then on through this layer, by which a
/// test makes the disk refuse writes, or takes the files as a process killed at a given write would leave them.
/// One lives at a time; the connections may run on any thread.
///
///     SqliteDisk disk;
///     disk.copyBeforeWrite(database, copy, 3);
///     ... the connections write ...
///     disk.finishCopy();
class SqliteDisk {
public:
    SqliteDisk();
    SqliteDisk(const SqliteDisk&) = delete;
    SqliteDisk& operator=(const SqliteDisk&) = delete;
    ~SqliteDisk();

    /// From now on every write fails as an input or output error with the operating system's error number given, as
    /// a disk reports what the database does not sort out itself; 0 lets the writes through again. A full disk
    /// (`ENOSPC`) fails as the system's own layer reports it, which tells no error number.
    void failWrites(int systemError);

    /// Copies the files of the database (its main file, write-ahead log and journal) to `copy`, with the same
    /// suffixes, just before its connections make their `writes`-th write from now: what a process killed then leaves,
    /// in the middle of a transaction too. Zero copies them before the next write.
    void copyBeforeWrite(const QString& database, const QString& copy, int writes);
    /// Makes the copy now if no write has made it yet, as once the connections have closed the files. Answers
    /// whether a write made it.
    bool finishCopy();
};

/// Copies the files of a database that a process leaves, its main file, write-ahead log and journal, with the same
/// suffixes.
void copyDatabaseFiles(const QString& database, const QString& copy);

/// While it lives, SQLite's writes fail as on a full disk, and so does every other write to a file of the process,
/// such as a preferences file's or a log's. Sockets and pipes are not files and go on working.
class FullDisk {
public:
    explicit FullDisk(SqliteDisk& disk);
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk();

private:
    SqliteDisk& _disk;
    rlimit _limit{};
    void (*_signal)(int) = SIG_DFL;
};

/// While it lives, every write to a file that a connection opens fails with the operating system's error number
/// given.
class FailingWrites {
public:
    explicit FailingWrites(int systemError) { _disk.failWrites(systemError); }

private:
    SqliteDisk _disk;
};

} // namespace quorvia::testing
