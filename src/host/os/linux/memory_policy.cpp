#include "host/os/memory_policy.h"

#include <malloc.h>

namespace quorvia::host::os {

namespace {

/// Each arena keeps its own freed memory, and the workers of a pool would otherwise each get one.
constexpr int kArenas = 2;
/// Fixed, so that a large block (a list written whole, a big picture decoded) always goes back when it is freed. Left
/// to itself the threshold rises with the largest block freed, after which such blocks are carved from an arena and
/// may stay resident long after they are gone.
constexpr int kMappedBlockBytes = 1024 * 1024;

} // namespace

void limitRetainedMemory() {
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
}

} // namespace quorvia::host::os
