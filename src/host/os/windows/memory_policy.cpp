#include "host/os/memory_policy.h"

namespace quorvia::host::os {

// The process heap of Windows has no per-thread arenas and no moving threshold to hold back.
void limitRetainedMemory() {}

} // namespace quorvia::host::os
