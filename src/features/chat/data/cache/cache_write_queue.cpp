/*
 * Gives each key a lane of writes, which `_run` carries out, times and reports to the alarm. A
 * waiting write sits behind a shared pointer that both its lane and its queued task can reach.
 * `addLatest` swaps the function in there while it waits, and `_run` empties it on starting, which
 * ends the chance to swap.
 */
#include "features/chat/data/cache/cache_write_queue.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/cache/cache_timing.h"

#include <algorithm>

namespace quorvia {
namespace {

// The prefixes are tested first, as a home key may hold "message" in its tenant or user part.
QString cacheKindForKey(const QString& key) {
    if (key.startsWith(u"sqlite:")) {
        return u"message_database"_s;
    }
    if (key.startsWith(u"kiv.chat.home.cache")) {
        return u"home_snapshot"_s;
    }
    return key.contains(u"message", Qt::CaseInsensitive) ? u"message_snapshot"_s : u"local_snapshot"_s;
}

/// The file that a write of the key goes to.
QString fileForKey(const QString& key) {
    return key.startsWith(u"sqlite:") ? LocalWriteAlarm::kMessageDatabase : LocalWriteAlarm::kPreferences;
}

} // namespace

Task<> CacheWriteQueue::add(const QString& key, Write write) {
    // Closes the waiting slot. With latest A, then this B, then latest C, C now queues behind B
    // and does not replace A ahead of it.
    _lanes[key].replaceable.reset();
    return _enqueue(key, std::make_shared<Write>(std::move(write)));
}

Task<> CacheWriteQueue::addLatest(const QString& key, Write write) {
    Lane& lane = _lanes[key];
    // The pointer can still be locked while the write runs, so the function itself is tested too:
    // it is empty once started.
    if (const std::shared_ptr<Write> waiting = lane.replaceable.lock(); waiting && *waiting) {
        *waiting = std::move(write);
        // The replaced write's caller and this one share a task, and the logged wait counts from
        // the first queueing.
        return lane.last;
    }
    const auto queued = std::make_shared<Write>(std::move(write));
    lane.replaceable = queued;
    return _enqueue(key, queued);
}

Task<> CacheWriteQueue::drained(const QString& key) const {
    const auto lane = _lanes.find(key);
    return lane == _lanes.end() ? Task<>::ready() : lane->second.writes.drained();
}

Task<> CacheWriteQueue::_enqueue(const QString& key, const std::shared_ptr<Write>& write) {
    Lane& lane = _lanes[key];
    // Holding the queue itself keeps the clock reference and the alarm reachable until the write
    // has ended.
    lane.last = lane.writes.add([self = shared_from_this(), key, write, queuedAt = _clock.elapsed()] {
        return self->_run(key, write, queuedAt);
    });
    // The failure is logged below, and most callers do not wait for a cache.
    lane.last.ignoreFailure();
    return lane.last;
}

Task<> CacheWriteQueue::_run(QString key, std::shared_ptr<Write> write, Duration queuedAt) {
    // Emptied before the first suspension, so no newer write lands in a slot that has already been
    // used. The local copy keeps the function's captures alive while it runs.
    const Write started = std::exchange(*write, nullptr);
    const Duration startedAt = _clock.elapsed();
    const auto details = [&] {
        return Json::object({{"cacheKind", cacheKindForKey(key)},
                             {"queueWaitMs", toMilliseconds(startedAt - queuedAt)},
                             {"writeMs", toMilliseconds(_clock.elapsed() - startedAt)}});
    };
    try {
        co_await started();
    } catch (const std::exception& failure) {
        logCacheFailure(u"local_cache_write_failed"_s, failure, details());
        _alarm.failed(fileForKey(key), failure);
        throw;
    }
    _alarm.succeeded(fileForKey(key));
    // Either part alone can break the budget: a wait of 90 ms before a write of 5 ms counts as 90.
    KivOperationLog::recordPerformanceOverrun(u"local_cache_write_slow"_s, kCacheBudget, details(),
                                              std::max(startedAt - queuedAt, _clock.elapsed() - startedAt));
}

} // namespace quorvia
