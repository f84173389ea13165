#include "host/os/profile_slot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quorvia::host::os {

namespace {

std::string lockPath(int number) {
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtimeFolder && *runtimeFolder ? runtimeFolder : "/tmp";
    return folder + "/quorvia-" + std::to_string(getuid()) + "-profile-" + std::to_string(number) + ".lock";
}

} // namespace

std::optional<ProfileSlot::NativeLock> ProfileSlot::_tryLock(int number) {
    // Close-on-exec, or a window started from this one would keep the number taken.
    const int file = open(lockPath(number).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        return std::nullopt;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        close(file);
        return std::nullopt;
    }
    return file;
}

// The file stays: removing it would let two processes lock different files of one name.
void ProfileSlot::_unlock(NativeLock lock) {
    close(static_cast<int>(lock));
}

std::uint32_t ProfileSlot::_processId() {
    return static_cast<std::uint32_t>(getpid());
}

} // namespace quorvia::host::os
