#pragma once

#include "base/clock.h"
#include "base/task.h"

#include <QTimer>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <stop_token>
#include <tuple>
#include <type_traits>
#include <vector>

/// Ways to combine tasks.
namespace quorvia {

class TimeoutException : public Error {
public:
    explicit TimeoutException(Duration limit);
};

/// Ends after the event loop has handled what is pending. Long work awaits it between slices.
Task<> nextTurn();

namespace detail {

inline constexpr std::chrono::milliseconds kAfterThePaint{1};
/// A few milliseconds of freeing, for a message or a row of a list.
inline constexpr std::ptrdiff_t kFreedPerSlice = 1000;

/// Whether freeing the list's elements frees them, rather than copying them out of what another list still shares.
template <class List>
bool ownsItsElements(const List& list) {
    if constexpr (requires { list.isDetached(); }) {
        return list.isDetached();
    } else {
        return true;
    }
}

} // namespace detail

/// Frees `value` once the event loop has handled what is pending, the paint of what replaced it included, so that
/// letting go of a large structure does not hold that up; or as `owner` goes, if that comes first, so that nothing it
/// holds outlives the owner, or the application. A list of more than a slice that no other list shares goes a slice at
/// a time, with the loop running between slices, so that freeing it does not hold up what comes next either, such as
/// the rows of the conversation that replaced it.
template <class T>
void releaseAfterThisTurn(QObject* owner, T&& value) {
    // A call posted at once would come before the paint that the same turn asks for; a timer comes after it. The
    // timer is the owner's, so that the value goes with it.
    using detail::kAfterThePaint;
    using detail::kFreedPerSlice;
    using Value = std::decay_t<T>;
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, held = std::make_shared<Value>(std::forward<T>(value))]() mutable {
                         if constexpr (std::ranges::random_access_range<Value> && std::ranges::sized_range<Value> &&
                                       requires(Value& list) { list.erase(list.end(), list.end()); }) {
                             // From the end, so that nothing moves. A list shared with another holder costs nothing
                             // to let go, and would only be copied by an erase.
                             const std::ptrdiff_t size = std::ssize(*held);
                             if (size > kFreedPerSlice && detail::ownsItsElements(*held)) {
                                 held->erase(held->end() - kFreedPerSlice, held->end());
                                 timer->start(kAfterThePaint);
                                 return;
                             }
                         }
                         held.reset();
                         timer->deleteLater();
                     });
    timer->start(kAfterThePaint);
}

/// Ends when the task does, whatever its outcome. A failure stays unhandled.
template <class T>
Task<> settled(const Task<T>& task) {
    if (task.isDone()) {
        return Task<>::ready();
    }
    const Completer<> done;
    task.whenDone([done] { done.complete(); });
    return done.task();
}

/// Whether the task has ended, and without a failure.
template <class T>
[[nodiscard]] bool succeeded(const Task<T>& task) {
    if (!task.isDone()) {
        return false;
    }
    try {
        task.result();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// Waits until every task has ended, then answers their values or throws the first failure in list order.
template <class T>
Task<std::conditional_t<std::is_void_v<T>, void, std::vector<detail::Stored<T>>>> whenAll(std::vector<Task<T>> tasks) {
    for (const Task<T>& task : tasks) {
        task.ignoreFailure();
        co_await settled(task);
    }
    if constexpr (std::is_void_v<T>) {
        for (const Task<T>& task : tasks) {
            task.result();
        }
    } else {
        std::vector<T> values;
        for (const Task<T>& task : tasks) {
            values.push_back(task.result());
        }
        co_return values;
    }
}

namespace detail {

template <class T>
Stored<T> storedResult(const Task<T>& task) {
    if constexpr (std::is_void_v<T>) {
        task.result();
        return {};
    } else {
        return task.result();
    }
}

} // namespace detail

/// The same for tasks of different types: `auto [chats, notices] = co_await whenAll(loadChats(), loadNotices());`
template <class... T>
Task<std::tuple<detail::Stored<T>...>> whenAll(Task<T>... tasks) {
    (tasks.ignoreFailure(), ...);
    (co_await settled(tasks), ...);
    co_return std::tuple<detail::Stored<T>...>{detail::storedResult(tasks)...};
}

/// Fails with `TimeoutException` when the task takes longer. The task itself runs on, and its outcome is dropped.
template <class T>
Task<T> withTimeout(Task<T> task, Duration limit, Clock& clock = Clock::current()) {
    const Completer<T> done;
    const auto timer = std::make_shared<Timer>(clock);
    timer->start(limit, [done, limit] { done.fail(TimeoutException(limit)); });
    task.whenDone([done, task, timer] { done.completeWith([&task] { return task.result(); }); });
    return done.task();
}

/// Fails with `Cancelled` at once when a stop is requested, also one that was before. The task itself runs on, and
/// its outcome is dropped.
template <class T>
Task<T> unlessStopped(Task<T> task, std::stop_token stop) {
    const Completer<T> done;
    using OnStop = std::stop_callback<std::function<void()>>;
    const auto onStop =
        std::make_shared<OnStop>(std::move(stop), [done] { done.fail(std::make_exception_ptr(Cancelled())); });
    task.whenDone([done, task, onStop] { done.completeWith([&task] { return task.result(); }); });
    return done.task();
}

/// Ends at the next emission of a signal; is cancelled if the sender goes first.
template <class Sender, class Signal>
Task<> nextSignal(const Sender* sender, Signal signal) {
    const Completer<> done;
    QObject::connect(sender, signal, sender, [done] { done.complete(); }, Qt::SingleShotConnection);
    return done.task();
}

/// Lets callers that come while an operation runs share it: `return _refresh.run([this] { return _load(); });`
template <class T = void>
class SingleFlight {
public:
    template <std::invocable Start>
    Task<T> run(Start&& start) {
        if (const std::optional<Task<T>> flight = running()) {
            return *flight;
        }
        // The flight is registered before its body starts, since the body may call back in or destroy us.
        const auto done = std::make_shared<Completer<T>>();
        _flight = done;
        const Task<T> body = std::forward<Start>(start)();
        const auto finish = [done, body] { done->completeWith([&body] { return body.result(); }); };
        if (body.isDone()) {
            finish();
        } else {
            body.whenDone(finish);
        }
        return done->task();
    }

    [[nodiscard]] std::optional<Task<T>> running() const {
        const auto flight = _flight.lock();
        return flight && !flight->isDone() ? std::optional(flight->task()) : std::nullopt;
    }
    [[nodiscard]] bool isRunning() const { return running().has_value(); }

    /// The next caller starts anew; those who wait still get their answer.
    void forget() { _flight.reset(); }

private:
    std::weak_ptr<Completer<T>> _flight;
};

/// Runs operations one after another, in the order they were added. A failure does not hold up the next one.
/// An operation may start after the queue is gone, so it holds what it needs.
class TaskQueue {
public:
    template <std::invocable Start>
    std::invoke_result_t<Start> add(Start start) {
        const Completer<> finished;
        const auto task = _after(std::exchange(_tail, finished.task()), std::move(start));
        if (task.isDone()) {
            finished.complete();
        } else {
            task.whenDone([finished] { finished.complete(); });
        }
        return task;
    }

    /// Ends when everything added so far has.
    [[nodiscard]] Task<> drained() const { return _tail; }

private:
    template <class Start>
    static std::invoke_result_t<Start> _after(Task<> previous, Start start) {
        co_await previous;
        co_return co_await start();
    }

    Task<> _tail = Task<>::ready();
};

} // namespace quorvia
