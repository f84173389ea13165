#pragma once

#include "base/task.h"

#include <memory>

class QThreadPool;

namespace quorvia {

namespace detail {

/// Made and destroyed on the UI thread; only `run` is called on a worker.
class Job {
public:
    virtual ~Job() = default;
    virtual void run() noexcept = 0;
    virtual void finish() = 0;
};

/// A null pool is the shared one.
void submit(QThreadPool* pool, std::shared_ptr<Job> job);

template <class Fn, class T = std::invoke_result_t<Fn&>>
Task<T> runIn(QThreadPool* pool, Fn fn) {
    struct Call final : Job {
        explicit Call(Fn function) : fn(std::move(function)) {}

        void run() noexcept override {
            try {
                if constexpr (std::is_void_v<T>) {
                    fn();
                    value.emplace();
                } else {
                    value.emplace(fn());
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }
        void finish() override { failure ? done.fail(failure) : done.complete(std::move(*value)); }

        Fn fn;
        std::optional<Stored<T>> value;
        std::exception_ptr failure;
        Completer<T> done;
    };

    const auto call = std::make_shared<Call>(std::move(fn));
    submit(pool, call);
    return call->done.task();
}

} // namespace detail

/// Runs a function off the UI thread. It may outlive its caller, so it captures by value and touches no task.
template <std::invocable Fn>
auto runOnWorker(Fn fn) {
    return detail::runIn(nullptr, std::move(fn));
}

/// One thread that runs functions in order. Its destructor waits for those already queued.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();

    template <std::invocable Fn>
    auto run(Fn fn) {
        return detail::runIn(_thread.get(), std::move(fn));
    }

private:
    std::unique_ptr<QThreadPool> _thread;
};

/// Whether any function given to a worker has not reported back yet.
[[nodiscard]] bool hasPendingWork();

} // namespace quorvia
