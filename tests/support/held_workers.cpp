/*
 * Blocks every shared worker with a task that reports its start on one semaphore and then waits on
 * the other.
 */
#include "support/held_workers.h"

#include "base/worker.h"
#include "support/waiting.h"

#include <QThread>

#include <algorithm>

namespace quorvia::testing {

// The shared workers have one thread for each core.
HeldWorkers::HeldWorkers() {
    const int threads = QThread::idealThreadCount();
    for (int held = 0; held < threads; ++held) {
        // The tasks share ownership of both semaphores, so these last as long as a task uses them.
        _holds.push_back(runOnWorker([started = _started, released = _released] {
            started->release();
            released->acquire();
        }));
    }
    // A blocked thread cannot take a second task, so this many starts mean that all the threads
    // are held.
    _started->acquire(threads);
}

HeldWorkers::~HeldWorkers() {
    _released->release(static_cast<int>(_holds.size()));
    waitUntil([this] { return std::ranges::all_of(_holds, [](const Task<>& hold) { return hold.isDone(); }); });
}

} // namespace quorvia::testing
