#pragma once

#include <cstdint>
#include <optional>

namespace quorvia::host::os {

/// The lowest free profile number, held until this object or the process ends. When every slot is taken the number
/// comes from the process id, lies in 1000 to 9998 and is not guarded. Destroy it on the thread that made it.
class ProfileSlot {
public:
    static constexpr int kSlotCount = 32;

    ProfileSlot();
    ~ProfileSlot();
    ProfileSlot(const ProfileSlot&) = delete;
    ProfileSlot& operator=(const ProfileSlot&) = delete;

    [[nodiscard]] int number() const { return _number; }

private:
    using NativeLock = std::intptr_t;

    static std::optional<NativeLock> _tryLock(int number);
    static void _unlock(NativeLock lock);
    static std::uint32_t _processId();

    int _number = 0;
    std::optional<NativeLock> _lock;
};

} // namespace quorvia::host::os
