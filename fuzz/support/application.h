#pragma once

#include "base/task.h"

#include <QCoreApplication>

/// For the fuzz programs that need the event loop: one application with no display, in a folder of its own.
namespace quorvia::fuzzing {

/// Makes the application once, in a new temporary folder that serves as home, data and temporary folder. A failure
/// that reaches the error hook ends the program, since a hostile input must never break a handler.
void startApplication(const char* name);

/// Runs posted events, continuations, deferred deletions and worker jobs until none is left.
void settle();

/// Runs the event loop until the task is done, and answers its value.
template <class T>
T await(const Task<T>& task) {
    while (!task.isDone()) {
        QCoreApplication::processEvents();
    }
    return task.result();
}

} // namespace quorvia::fuzzing
