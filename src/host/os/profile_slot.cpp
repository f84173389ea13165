/*
 * Tries the numbered locks from 1 upwards and keeps the first it gets; failing all, it derives a
 * number from the process id.
 */
#include "host/os/profile_slot.h"

namespace quorvia::host::os {

namespace {

constexpr std::uint32_t kFirstFallback = 1000;
constexpr std::uint32_t kFallbackCount = 8999;

} // namespace

ProfileSlot::ProfileSlot() {
    for (_number = 1; _number <= kSlotCount; ++_number) {
        _lock = _tryLock(_number);
        if (_lock) {
            return;
        }
    }
    // Process 9000 gets 1000 + 9000 % 8999 = 1001. _lock stays empty, so the destructor releases
    // nothing.
    _number = static_cast<int>(kFirstFallback + _processId() % kFallbackCount);
}

ProfileSlot::~ProfileSlot() {
    if (_lock) {
        _unlock(*_lock);
    }
}

} // namespace quorvia::host::os
