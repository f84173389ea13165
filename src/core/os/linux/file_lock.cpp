#include "core/os/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvia::os {

// The file lies in a folder that other users can write to, so a link in its place is not followed.
FileLock::FileLock(const std::filesystem::path& path)
    : _handle(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR)) {
    if (_handle < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open the lock file");
    }
    const int descriptor = static_cast<int>(_handle);
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (const int reason = errno; reason != EINTR) {
            ::close(descriptor);
            throw std::system_error(reason, std::generic_category(), "cannot lock the file");
        }
    }
}

FileLock::~FileLock() {
    // A child between fork and exec shares the descriptor, so closing alone might not release the lock.
    ::flock(static_cast<int>(_handle), LOCK_UN);
    ::close(static_cast<int>(_handle));
}

} // namespace quorvia::os
