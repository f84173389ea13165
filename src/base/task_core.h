#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QObject;

/// The untyped machinery under `Task`. Everything here belongs to the UI thread.
namespace quorvia::detail {

/// How a task ended, and who waits for that.
class Outcome {
public:
    Outcome() = default;
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    /// Reports a failure that nobody looked at.
    ~Outcome();

    [[nodiscard]] bool isDone() const { return _done; }

    /// Ends the task, with a failure or without. Only the first call counts.
    void settle(std::exception_ptr failure = nullptr);
    void cancel();

    /// Runs the callback from the event loop once the task has ended.
    void whenDone(std::function<void()> callback);

    /// The failure, if any. Asking for it takes the responsibility for it.
    std::exception_ptr observe();

private:
    std::vector<std::function<void()>> _waiters;
    std::exception_ptr _failure;
    bool _done = false;
    bool _observed = false;
};

struct Owner;

/// Tells whether an object's tasks have ended, also after the object is gone.
class OwnerWatch {
public:
    explicit OwnerWatch(const QObject* object);

    [[nodiscard]] bool hasEnded() const;

private:
    friend class Frame;

    std::shared_ptr<Owner> _owner;
};

/// A live coroutine: the part of its promise that ties it to an owner.
class Frame {
public:
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    /// Waits for an outcome. Answers false when the coroutine may go straight on.
    /// A coroutine whose owner has ended is destroyed here, with this frame.
    bool suspendOn(Outcome& outcome);

protected:
    Frame(const QObject* owner, std::shared_ptr<const void> keptAlive);
    ~Frame();

    void setHandle(std::coroutine_handle<> handle) { _handle = handle; }

private:
    friend class Scheduler;

    std::shared_ptr<const void> _keptAlive;
    std::coroutine_handle<> _handle;
    OwnerWatch _watch;
    std::uint64_t _id = 0;
    bool _running = true;
};

} // namespace quorvia::detail
