#pragma once

#include <sys/types.h>

namespace quorvia::testing {

/// For a process that runs as root and has started no thread yet: from now on it, and every thread it starts, is
/// held to the permission bits of files as an unprivileged user is. True when that holds, as it does for a process
/// that never was root.
bool holdToPermissionBits();

/// While it lives, a process that runs as root acts, in all its threads, as an unprivileged user that owns no file,
/// so that only the permission bits for others count. A process that is not root is left as it is.
class ActingAsOther {
public:
    ActingAsOther();
    ActingAsOther(const ActingAsOther&) = delete;
    ActingAsOther& operator=(const ActingAsOther&) = delete;
    ~ActingAsOther();

private:
    bool _switched = false;
};

} // namespace quorvia::testing
