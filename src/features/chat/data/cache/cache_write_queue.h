#pragma once

#include "base/async.h"
#include "features/chat/data/cache/local_write_alarm.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace quorvia {

/// Runs the writes of one key in the order they were queued. A failed write fails only its own callers.
class CacheWriteQueue : public std::enable_shared_from_this<CacheWriteQueue> {
public:
    using Write = std::function<Task<>()>;

    explicit CacheWriteQueue(Clock& clock) : _clock(clock) {}

    Task<> add(const QString& key, Write write);
    /// For a write that makes an earlier one of its kind pointless. It takes the place of such a one if that is the
    /// last in the queue and still waiting, so it never overtakes a write of another kind.
    Task<> addLatest(const QString& key, Write write);

    /// Ends when every write queued so far under the key has.
    [[nodiscard]] Task<> drained(const QString& key) const;

    /// Follows every write of every key.
    [[nodiscard]] LocalWriteAlarm& alarm() { return _alarm; }

private:
    struct Lane {
        TaskQueue writes;
        /// The last write, while it waits and may give way.
        std::weak_ptr<Write> replaceable;
        Task<> last = Task<>::ready();
    };

    Task<> _enqueue(const QString& key, const std::shared_ptr<Write>& write);
    Task<> _run(QString key, std::shared_ptr<Write> write, Duration queuedAt);

    Clock& _clock;
    std::unordered_map<QString, Lane> _lanes;
    LocalWriteAlarm _alarm;
};

} // namespace quorvia
