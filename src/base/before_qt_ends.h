#pragma once

#include <QCoreApplication>

namespace quorvia {

/// Has process-wide state that holds Qt objects let go of them when the application object goes, since static
/// destructors come too late for that. Asking again for the same function changes nothing.
inline void runBeforeQtEnds(void (*release)()) {
    qRemovePostRoutine(release);
    qAddPostRoutine(release);
}

} // namespace quorvia
