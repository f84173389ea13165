#pragma once

#include "base/async.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace quorvia {

class SessionStore;

/// The stored events followed by the pending ones, less the oldest beyond the newest 500.
[[nodiscard]] QStringList mergeOperationLogQueue(QStringList stored, const QStringList& pending);

/// The events that wait for their upload. A burst gathers in memory and moves to the preferences in one write.
class LogQueue : public QObject {
public:
    /// `memory` holds what is not yet persisted, and outlives the queue.
    LogQueue(std::shared_ptr<SessionStore> store, Clock& clock, QStringList& memory);

    void add(const QString& eventText);
    /// Never fails: what cannot be written stays in memory.
    Task<> persist();

    /// The oldest persisted events.
    Task<QStringList> oldest(qsizetype count);
    /// Removes exactly these events, whatever has been persisted since they were read.
    Task<> remove(QStringList sent);

private:
    Task<> _moveMemoryToStore();
    Task<> _removeFromStore(QStringList sent);

    std::shared_ptr<SessionStore> _store;
    QStringList& _memory;
    Timer _persistTimer;
    TaskQueue _rewrites;
};

} // namespace quorvia
