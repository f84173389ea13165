/*
 * Keeps events in two stages: a list in memory that takes them at once, and a list in the
 * preferences from which they are uploaded. Both changes to the stored list go through
 * `_rewrites`, because each reads the whole list and writes it back, and overlapping ones would
 * undo each other.
 */
#include "core/diagnostics/log/log_queue.h"

#include "base/text.h"
#include "core/diagnostics/bounded_list.h"
#include "core/storage/session_store.h"

#include <QPointer>

#include <utility>

namespace quorvia {

namespace {

const QString kQueueKey = u"kiv.operationLog.queue"_s;
constexpr qsizetype kMaxEvents = 500;
constexpr auto kPersistDelay = 800ms;

} // namespace

QStringList mergeOperationLogQueue(QStringList stored, const QStringList& pending) {
    stored.append(pending);
    // With 450 stored and 100 pending events, the 50 oldest are dropped.
    keepNewest(stored, kMaxEvents);
    return stored;
}

LogQueue::LogQueue(std::shared_ptr<SessionStore> store, Clock& clock, QStringList& memory)
    : _store(std::move(store)), _memory(memory), _persistTimer(clock) {}

void LogQueue::add(const QString& eventText) {
    _memory.append(eventText);
    keepNewest(_memory, kMaxEvents);
    // A running timer is not restarted, so a steady stream of events cannot put off the write.
    if (!_persistTimer.isActive()) {
        _persistTimer.start(kPersistDelay, [this] { persist(); });
    }
}

Task<> LogQueue::persist() {
    // The job may run after the queue is gone; it then does nothing.
    return _rewrites.add([self = QPointer(this)] { return self ? self->_moveMemoryToStore() : Task<>::ready(); });
}

Task<QStringList> LogQueue::oldest(qsizetype count) {
    // Only reads: events stay stored until `remove`.
    co_return (co_await _store->readStringList(kQueueKey)).mid(0, count);
}

Task<> LogQueue::remove(QStringList sent) {
    return _rewrites.add(
        [self = QPointer(this), sent] { return self ? self->_removeFromStore(sent) : Task<>::ready(); });
}

Task<> LogQueue::_moveMemoryToStore() {
    if (_memory.isEmpty()) {
        co_return;
    }
    try {
        const QStringList stored = co_await _store->readStringList(kQueueKey);
        // Memory is emptied only after the read has succeeded and before the write begins, so
        // events added during the write wait for the next one.
        co_await _store->writeStringList(kQueueKey, mergeOperationLogQueue(stored, std::exchange(_memory, {})));
    } catch (const std::exception&) {
        // Nothing is lost: after a failed read the events are still here, and after a failed write the store holds
        // them for its next one. Taking them back would upload them twice.
    }
}

Task<> LogQueue::_removeFromStore(QStringList sent) {
    QStringList stored = co_await _store->readStringList(kQueueKey);
    for (const QString& eventText : std::as_const(sent)) {
        // Matched by text, not by position, since the oldest may have been dropped meanwhile.
        // Removing one a from a, a, b leaves a, b.
        stored.removeOne(eventText);
    }
    co_await _store->writeStringList(kQueueKey, stored);
}

} // namespace quorvia
