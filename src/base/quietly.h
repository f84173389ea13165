#pragma once

#include "base/task.h"

namespace quorvia {

/// For a wait whose failure matters only to the waiter: `co_await quietly(client->fetch(request))`. The waiter still
/// gets the failure, but if it has ended by then, the failure is dropped and does not go to the error hook.
template <class T>
Task<T> quietly(Task<T> task) {
    task.ignoreFailure();
    return task;
}

} // namespace quorvia
