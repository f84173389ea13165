#pragma once

#include "base/task.h"
#include "features/chat/data/controller/session/session_context.h"

#include <QObject>

#include <functional>

namespace quorvia {

/// The base of the controller's collaborators. Their coroutines end when the session is disposed, so none of them
/// checks for that after a wait; work that must finish belongs to the repository or to a free coroutine.
class Collaborator : public QObject {
protected:
    explicit Collaborator(SessionContext& context);

    SessionContext& _context;
};

/// A timer that never fires once the session is disposed.
class SessionTimer : public QObject {
public:
    explicit SessionTimer(SessionContext& context);

    /// Both replace what was running.
    void start(Duration wait, std::function<void()> callback);
    void startPeriodic(Duration interval, std::function<void()> callback);
    void stop() { _timer.stop(); }
    [[nodiscard]] bool isActive() const { return _timer.isActive(); }

private:
    SessionContext& _context;
    Timer _timer;
};

/// Runs a write once for all the requests of one turn of the event loop, and at the latest when the session ends.
class CoalescedWrite : public Collaborator {
public:
    CoalescedWrite(SessionContext& context, std::function<void()> write);

    void request();
    /// Runs a requested write now.
    void flush();

private:
    Task<> _flushSoon();

    std::function<void()> _write;
    bool _requested = false;
};

} // namespace quorvia
