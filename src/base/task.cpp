#include "base/task.h"

#include <QCoreApplication>
#include <QPointer>

#include <deque>
#include <map>
#include <set>
#include <unordered_map>

namespace quorvia {
namespace detail {

struct Owner {
    QPointer<const QObject> object;
    std::set<std::uint64_t> frames;
    bool ended = false;
};

/// Knows every live coroutine and runs continuations from the event loop. Continuations name a coroutine by a
/// number that is never reused, so one that outlives its coroutine does nothing.
class Scheduler {
public:
    /// Never destroyed: objects with static lifetime may own tasks.
    static Scheduler& instance() {
        static auto* scheduler = new Scheduler;
        return *scheduler;
    }

    std::uint64_t add(Frame& frame) {
        _attach();
        _frames.emplace(++_lastId, &frame);
        return _lastId;
    }
    void remove(std::uint64_t id) { _frames.erase(id); }

    void resume(std::uint64_t id) {
        const auto found = _frames.find(id);
        if (found == _frames.end()) {
            return;
        }
        Frame& frame = *found->second;
        frame._running = true;
        if (frame._watch.hasEnded()) {
            frame._handle.destroy();
        } else {
            frame._handle.resume();
        }
    }

    void post(std::function<void()> continuation) {
        _attach();
        if (!_context) {
            return;
        }
        _ready.push_back(std::move(continuation));
        if (!std::exchange(_drainPosted, true)) {
            QMetaObject::invokeMethod(_context, [this] { _drain(); }, Qt::QueuedConnection);
        }
    }
    [[nodiscard]] bool hasReady() const { return !_ready.empty(); }

    std::shared_ptr<Owner> ownerOf(const QObject* object) {
        std::shared_ptr<Owner>& owner = _owners[object];
        // An entry without an object was made during the destruction of an earlier object at this address.
        if (!owner || !owner->object) {
            owner = std::make_shared<Owner>(object);
            QObject::connect(object, &QObject::destroyed, [this, object, ending = owner] {
                end(*ending);
                _owners.erase(object);
            });
        }
        return owner;
    }

    /// Newest first, as a stack unwinds.
    void end(Owner& owner) {
        owner.ended = true;
        const std::vector ids(owner.frames.rbegin(), owner.frames.rend());
        for (const std::uint64_t id : ids) {
            _destroyIfWaiting(id);
        }
    }

    void releaseAll() {
        // Destructors that run here may start further coroutines.
        for (bool destroyedAny = true; destroyedAny;) {
            std::vector<std::uint64_t> ids;
            for (auto entry = _frames.rbegin(); entry != _frames.rend(); ++entry) {
                ids.push_back(entry->first);
            }
            destroyedAny = false;
            for (const std::uint64_t id : ids) {
                destroyedAny |= _destroyIfWaiting(id);
            }
        }
        while (!_ready.empty()) {
            std::exchange(_ready, {});
        }
    }

private:
    void _attach() {
        if (_context || !QCoreApplication::instance()) {
            return;
        }
        _context = new QObject(QCoreApplication::instance());
        _drainPosted = false;
        qAddPostRoutine(releaseAllTasks);
    }

    /// Runs a whole chain of continuations before any other event is seen.
    void _drain() {
        while (!_ready.empty()) {
            const std::function<void()> continuation = std::move(_ready.front());
            _ready.pop_front();
            runGuarded(continuation);
        }
        _drainPosted = false;
    }

    /// A running coroutine cannot be destroyed; it goes at its next wait.
    bool _destroyIfWaiting(std::uint64_t id) {
        const auto found = _frames.find(id);
        if (found == _frames.end() || found->second->_running) {
            return false;
        }
        found->second->_running = true;
        found->second->_handle.destroy();
        return true;
    }

    std::map<std::uint64_t, Frame*> _frames;
    std::unordered_map<const QObject*, std::shared_ptr<Owner>> _owners;
    std::deque<std::function<void()>> _ready;
    QPointer<QObject> _context;
    std::uint64_t _lastId = 0;
    bool _drainPosted = false;
};

Outcome::~Outcome() {
    if (_failure && !_observed) {
        reportError(_failure);
    }
}

void Outcome::settle(std::exception_ptr failure) {
    if (std::exchange(_done, true)) {
        return;
    }
    _failure = std::move(failure);
    for (std::function<void()>& waiter : std::exchange(_waiters, {})) {
        Scheduler::instance().post(std::move(waiter));
    }
}

void Outcome::cancel() {
    if (!_done) {
        _observed = true;
        settle(std::make_exception_ptr(Cancelled{}));
    }
}

void Outcome::whenDone(std::function<void()> callback) {
    if (_done) {
        Scheduler::instance().post(std::move(callback));
    } else {
        _waiters.push_back(std::move(callback));
    }
}

std::exception_ptr Outcome::observe() {
    _observed = true;
    return _failure;
}

OwnerWatch::OwnerWatch(const QObject* object) : _owner(object ? Scheduler::instance().ownerOf(object) : nullptr) {}

bool OwnerWatch::hasEnded() const {
    return _owner && (_owner->ended || !_owner->object);
}

Frame::Frame(const QObject* owner, std::shared_ptr<const void> keptAlive)
    : _keptAlive(std::move(keptAlive)), _watch(owner), _id(Scheduler::instance().add(*this)) {
    if (_watch._owner) {
        _watch._owner->frames.insert(_id);
    }
}

Frame::~Frame() {
    Scheduler::instance().remove(_id);
    if (_watch._owner) {
        _watch._owner->frames.erase(_id);
    }
}

bool Frame::suspendOn(Outcome& outcome) {
    // The failure is this waiter's, even if it ends first: a request that fails after its page closed is no crash.
    outcome.observe();
    if (_watch.hasEnded()) {
        _handle.destroy();
        return true;
    }
    if (outcome.isDone()) {
        return false;
    }
    _running = false;
    outcome.whenDone([id = _id] { Scheduler::instance().resume(id); });
    return true;
}

} // namespace detail

void endTasksOf(const QObject* owner) {
    auto& scheduler = detail::Scheduler::instance();
    scheduler.end(*scheduler.ownerOf(owner));
}

void releaseAllTasks() {
    detail::Scheduler::instance().releaseAll();
}

bool hasReadyTasks() {
    return detail::Scheduler::instance().hasReady();
}

} // namespace quorvia
