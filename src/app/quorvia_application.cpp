/*
 * Runs a bare application: an empty widget as root, lifecycle changes ignored, and failures passed
 * on to the shared reportError.
 */
#include "app/quorvia_application.h"

#include "base/error_hook.h"
#include "base/task.h"
#include "base/worker.h"

#include <utility>

namespace quorvia {

namespace {

constexpr Duration kIdleCheckInterval = 10ms;

} // namespace

QuorviaApplication::QuorviaApplication(const host_api::Launch& launch)
    : _host(launch.messenger), _root(std::make_unique<QWidget>()) {}

QuorviaApplication::~QuorviaApplication() {
    // Reset by hand, as the member itself would go only after this body, and so after the tasks
    // are released.
    _root.reset();
    releaseAllTasks();
}

void QuorviaApplication::setLifecycleState(host_api::LifecycleState /*state*/) {}

void QuorviaApplication::reportError(std::exception_ptr failure) noexcept {
    quorvia::reportError(failure);
}

void QuorviaApplication::finishPendingWrites(std::function<void()> done) {
    _idleCheck.startPeriodic(kIdleCheckInterval, [this, done = std::move(done)] {
        if (!hasPendingWork()) {
            // Stops before the call, so that done runs once.
            _idleCheck.stop();
            done();
        }
    });
}

} // namespace quorvia
