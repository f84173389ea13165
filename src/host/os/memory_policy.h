#pragma once

namespace quorvia::host::os {

/// Keeps what the allocator holds back for reuse close to what the program uses, whichever worker threads did the
/// work. Belongs to start-up, before there are other threads.
void limitRetainedMemory();

} // namespace quorvia::host::os
