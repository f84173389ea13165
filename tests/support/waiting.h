#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "support/printers.h"

#include <functional>
#include <optional>
#include <source_location>

/// Tests wait by running the event loop. The deadline is real time, and only a failing test meets it.
namespace quorvia::testing {

inline constexpr Duration kDeadline = 30s;

/// Runs the event loop until the condition holds. At the deadline it throws, which ends the test.
void waitUntil(const std::function<bool()>& condition, Duration deadline = kDeadline,
               std::source_location where = std::source_location::current());

/// Runs posted events, continuations, deferred deletions and worker jobs until none is left.
/// It does not wait for the network.
void settle();

/// Answers the task's value or throws its failure.
template <class T>
T await(const Task<T>& task, std::source_location where = std::source_location::current()) {
    waitUntil([&task] { return task.isDone(); }, kDeadline, where);
    return task.result();
}

/// Answers the failure that the task ends with, and throws if it succeeds.
template <class Failure = Error, class T>
Failure awaitFailure(const Task<T>& task, std::source_location where = std::source_location::current()) {
    try {
        await(task, where);
    } catch (const Failure& failure) {
        return failure;
    }
    throw std::logic_error("The task awaited in line " + std::to_string(where.line()) + " did not fail");
}

} // namespace quorvia::testing
