/*
 * Implements the lock with LockFileEx over the whole range of a file that is created on demand.
 * The handle stays open for as long as the lock is held.
 */
#include "core/os/file_lock.h"

#include <windows.h>

#include <system_error>

namespace quorvia::os {
namespace {

[[noreturn]] void fail(DWORD reason, const char* what) {
    throw std::system_error(static_cast<int>(reason), std::system_category(), what);
}

HANDLE openAndLock(const std::filesystem::path& path) {
    // Sharing lets other holders open the file too, so they wait in LockFileEx instead of failing
    // here.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail(GetLastError(), "cannot open the lock file");
    }
    OVERLAPPED fromStart{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &fromStart)) {
        // The reason is saved first, because CloseHandle may overwrite the last error.
        const DWORD reason = GetLastError();
        CloseHandle(file);
        fail(reason, "cannot lock the file");
    }
    return file;
}

} // namespace

FileLock::FileLock(const std::filesystem::path& path) : _handle(reinterpret_cast<std::intptr_t>(openAndLock(path))) {}

FileLock::~FileLock() {
    // Windows frees the locks of a closed handle only when it gets round to it.
    const auto file = reinterpret_cast<HANDLE>(_handle);
    // Unlocking must name the same range as locking: offset zero and the full length.
    OVERLAPPED fromStart{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &fromStart);
    CloseHandle(file);
}

} // namespace quorvia::os
