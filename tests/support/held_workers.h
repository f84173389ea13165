#pragma once

#include "base/task.h"

#include <QSemaphore>

#include <memory>
#include <vector>

namespace quorvia::testing {

/// While it lives, every thread of the shared workers is kept busy, so that what is given to them waits its turn: a
/// preferences write, for one, stays under way. It returns once it holds them all; the end lets them go and waits
/// until they are free again.
class HeldWorkers {
public:
    HeldWorkers();
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;
    ~HeldWorkers();

private:
    std::shared_ptr<QSemaphore> _started = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> _released = std::make_shared<QSemaphore>();
    std::vector<Task<>> _holds;
};

} // namespace quorvia::testing
