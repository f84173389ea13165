#pragma once

#include "base/error_hook.h"
#include "base/task_core.h"

#include <QObject>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvia {

/// Thrown at whoever awaits a task that ended with its owner. It is no `std::exception`, so it passes the
/// handlers of real failures, and it is silent when nobody catches it.
struct Cancelled {};

/// Ends the owner's coroutines now, as its destruction would; those it starts later end at their first wait.
void endTasksOf(const QObject* owner);

/// Destroys every waiting coroutine. Happens by itself when the application object goes.
void releaseAllTasks();

/// Whether a continuation is queued for the event loop.
[[nodiscard]] bool hasReadyTasks();

template <class T>
class Task;
template <class T>
class Completer;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct Result : Outcome {
    std::optional<Stored<T>> value;
};

template <class T>
concept SelfSharing = requires(T& object) { object.weak_from_this(); };

template <class T>
class Promise;

} // namespace detail

/// The result of an asynchronous operation on the UI thread.
///
/// - Eager: a coroutine runs at once up to its first real wait. Waiters resume from the event loop.
/// - Shared: copies refer to one operation, any number of callers may await it, and dropping them stops nothing.
/// - Owner-bound: a member coroutine of a `QObject`, or a free one whose first parameter points to a `QObject`,
///   is destroyed with that object, and its waiters get `Cancelled`. A member coroutine of a class that derives
///   from `std::enable_shared_from_this` keeps its object alive instead.
/// - Never silent: a failure that nobody awaited goes to the error hook.
template <class T = void>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using Value = T;

    [[nodiscard]] static Task ready(detail::Stored<T> value = {}) {
        auto result = std::make_shared<detail::Result<T>>();
        result->value.emplace(std::move(value));
        result->settle();
        return Task(std::move(result));
    }

    [[nodiscard]] bool isDone() const { return _result->isDone(); }

    /// The value of a task that is done; throws its failure. A value that cannot be copied is had only once.
    T result() const {
        Q_ASSERT(isDone());
        if (const std::exception_ptr failure = _result->observe()) {
            std::rethrow_exception(failure);
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            return *_result->value;
        } else if constexpr (!std::is_void_v<T>) {
            return std::move(*_result->value);
        }
    }

    /// Runs the callback from the event loop once the task has ended in any way. A failure stays unhandled.
    void whenDone(std::function<void()> callback) const { _result->whenDone(std::move(callback)); }

    /// Marks a best-effort operation, whose failure is not worth reporting.
    void ignoreFailure() const { _result->observe(); }

    friend bool operator==(const Task&, const Task&) = default;

    bool await_ready() const noexcept { return false; }
    template <std::derived_from<detail::Frame> Waiter>
    bool await_suspend(std::coroutine_handle<Waiter> waiter) const {
        return waiter.promise().suspendOn(*_result);
    }
    T await_resume() const { return result(); }

private:
    friend class detail::Promise<T>;
    friend class Completer<T>;

    explicit Task(std::shared_ptr<detail::Result<T>> result) : _result(std::move(result)) {}

    std::shared_ptr<detail::Result<T>> _result;
};

/// Makes a task out of a callback or a signal. Copies share one task, the first completion wins, and the task
/// is cancelled when the last copy goes without having completed it.
template <class T = void>
class Completer {
public:
    [[nodiscard]] Task<T> task() const { return Task<T>(_shared->result); }
    [[nodiscard]] bool isDone() const { return _shared->result->isDone(); }

    void complete(detail::Stored<T> value) const {
        if (!isDone()) {
            _shared->result->value.emplace(std::move(value));
            _shared->result->settle();
        }
    }
    void complete() const
        requires std::is_void_v<T>
    {
        complete({});
    }

    void fail(std::exception_ptr failure) const { _shared->result->settle(std::move(failure)); }
    template <std::derived_from<std::exception> Failure>
    void fail(Failure failure) const {
        fail(std::make_exception_ptr(std::move(failure)));
    }

    /// Completes with what the function answers, or fails with what it throws.
    template <std::invocable Fn>
    void completeWith(Fn&& fn) const {
        try {
            if constexpr (std::is_void_v<T>) {
                std::forward<Fn>(fn)();
                complete();
            } else {
                complete(std::forward<Fn>(fn)());
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

private:
    struct Shared {
        ~Shared() { result->cancel(); }
        std::shared_ptr<detail::Result<T>> result = std::make_shared<detail::Result<T>>();
    };

    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

/// A scope guard for coroutines that is skipped once the owner has ended, when its members may be gone:
///
///     const Finally idle(this, [this] { _setBusy(false); });
///
/// Clean-up that needs no owner uses `qScopeGuard`.
template <std::invocable Fn>
class [[nodiscard]] Finally {
public:
    Finally(const QObject* owner, Fn fn) : _owner(owner), _fn(std::move(fn)) {}
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;
    ~Finally() {
        if (!_owner.hasEnded()) {
            runGuarded(_fn);
        }
    }

private:
    detail::OwnerWatch _owner;
    Fn _fn;
};

namespace detail {

template <class T>
class Returning {
public:
    void return_value(T value) { _result->value.emplace(std::move(value)); }

protected:
    std::shared_ptr<Result<T>> _result = std::make_shared<Result<T>>();
};

template <>
class Returning<void> {
public:
    void return_void() {}

protected:
    std::shared_ptr<Result<void>> _result = std::make_shared<Result<void>>();
};

template <class T>
class Promise : public Frame, public Returning<T> {
public:
    Promise() : Frame(nullptr, nullptr) {}
    /// The compiler passes the coroutine's object, if it has one, and then its arguments.
    template <class First, class... Rest>
    explicit Promise(First& first, Rest&...) : Frame(ownerIn(first), shareOf(first)) {}
    ~Promise() { this->_result->cancel(); }

    Task<T> get_return_object() {
        setHandle(std::coroutine_handle<Promise>::from_promise(*this));
        return Task<T>(this->_result);
    }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() noexcept {
        this->_result->settle();
        return {};
    }
    void unhandled_exception() { this->_result->settle(std::current_exception()); }

private:
    template <class First>
    static const QObject* ownerIn(First& first) {
        if constexpr (std::is_convertible_v<First*, const QObject*>) {
            return &first;
        } else if constexpr (std::is_pointer_v<First> && std::is_convertible_v<First, const QObject*>) {
            return first;
        } else {
            return nullptr;
        }
    }

    template <class First>
    static std::shared_ptr<const void> shareOf(First& first) {
        if constexpr (SelfSharing<First>) {
            return first.weak_from_this().lock();
        } else {
            return nullptr;
        }
    }
};

} // namespace detail
} // namespace quorvia

/// Refuses a coroutine whose object could be gone when it resumes, such as a lambda with captures.
template <class T, class Object, class... Arguments>
struct std::coroutine_traits<quorvia::Task<T>, Object&, Arguments...> {
    static_assert(std::is_convertible_v<Object*, const QObject*> || quorvia::detail::SelfSharing<Object> ||
                      std::is_empty_v<Object>,
                  "A coroutine takes its arguments by value, and its class is a QObject or derives from "
                  "std::enable_shared_from_this");
    using promise_type = quorvia::detail::Promise<T>;
};
