#pragma once

#include "base/date_time.h"
#include "base/task.h"

namespace quorvia {

/// Spaces the moments at which the profile windows, each a process, open their connections.
class KivWindowsConnectionAdmission {
public:
    static constexpr Duration kDefaultSpacing = 750ms;

    /// Reserves the next free slot and answers how long the caller has to wait for it. The spacing to the slot after
    /// it is kept within 250 ms to 5 s. When the file system fails, the wait is zero.
    static Task<Duration> reserveSlot(Duration spacing = kDefaultSpacing);
};

} // namespace quorvia
