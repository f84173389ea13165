/*
 * Submits a forward job and polls the server until the job is finished. Answers from submitting,
 * reading and controlling go through _takeProgress, and _schedulePoll then arms the timer that
 * calls refresh again. The controlBusy and refreshing flags, checked in _canAsk, keep a read and a
 * control request for the shown job from overlapping. Because the job can be replaced or dismissed
 * during a wait, each request works on its own copy of the task.
 */
#include "features/chat/data/controller/forwarding/forward_tracker.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"

namespace quorvia {
namespace {

constexpr Duration kPollInterval = 2s;

// An answer that names another job is refused by throwing: refresh counts that as a failed read,
// control passes it to its caller. An answer without a server task id is taken to be about the job
// that was asked for.
ForwardTaskProgress withJobId(const ForwardTaskProgress& answer, const QString& jobId) {
    if (answer.hasServerTaskId() && trim(answer.jobId) != trim(jobId)) {
        throw Error(u"Mismatched forward task id"_s);
    }
    return answer.copyWith(jobId);
}

QStringList serverIdsOf(const QList<KivMessage>& messages) {
    QStringList mids;
    for (const KivMessage& message : messages) {
        if (const QString mid = message.mid().value_or(QString()); !mid.isEmpty()) {
            mids.append(mid);
        }
    }
    return mids;
}

ChatTargets targetsOf(const QList<KivContact>& contacts, const QList<KivGroup>& groups) {
    ChatTargets targets;
    std::ranges::transform(contacts, std::back_inserter(targets.uids), &KivContact::uid);
    std::ranges::transform(groups, std::back_inserter(targets.groupIds), &KivGroup::groupid);
    return targets;
}

} // namespace

Task<std::optional<ForwardTaskProgress>> ForwardTracker::forward(QList<KivMessage> messages, QList<KivContact> contacts,
                                                                 QList<KivGroup> groups) {
    const std::optional<KivChat> chat = _open.chat();
    if (!chat || messages.isEmpty()) {
        co_return std::nullopt;
    }
    const Json counts = Json::object(
        {{"messageCount", messages.size()}, {"contactCount", contacts.size()}, {"groupCount", groups.size()}});
    KivOperationLog::beginAction(u"message.forward"_s, u"message_batch"_s,
                                 {.targetId = chat->chatlinkid(), .details = counts});
    const QStringList mids = serverIdsOf(messages);
    // Fails only when no message has a server id. Of three messages with one lacking it, the other
    // two are forwarded.
    if (mids.isEmpty()) {
        throw ApiException(u"本地消息发送完成后才能转发"_s);
    }
    // The curfew concerns groups only; a forward to contacts alone still goes out.
    if (_switches.curfew().active && !groups.isEmpty()) {
        throw ApiException(_switches.curfew().notice);
    }
    const ForwardTaskProgress progress = co_await _context.repository()->forwarding().forwardMessages(
        *chat, sourceChatlinkidForMessages(messages, *chat), mids, targetsOf(contacts, groups));

    // A read of the former job may still be waiting. The raised epoch makes it return early
    // without clearing its flag, so the flag is cleared here; left set, it would make _canAsk
    // refuse the first poll of the new job.
    ++_epoch;
    _status.refreshing = false;
    _takeProgress(progress);
    _schedulePoll();
    _context.notify();
    _home.requestBackgroundRefresh(u"message_forwarded"_s);
    co_return progress;
}

Task<> ForwardTracker::refresh() {
    if (!_canAsk()) {
        co_return;
    }
    const ForwardTaskProgress asked = *_status.task;
    const int epoch = _epoch;
    _pollTimer.stop();
    _status.refreshing = true;
    _context.notify();

    std::optional<ForwardTaskProgress> answer;
    try {
        answer = withJobId(
            co_await _context.repository()->forwarding().forwardTaskStatus(asked.jobId, asked.totalCount), asked.jobId);
    } catch (const std::exception&) {
        // Whatever went wrong, the read is repeated.
    }
    if (epoch != _epoch) {
        co_return;
    }
    // An unknown status counts as a failed read, so the last good progress stays on show.
    if (answer && answer->status != ForwardTaskProgress::Status::unknown) {
        _takeProgress(*answer);
    } else {
        ++_pollFailures;
        _status.syncError = u"任务进度暂时无法同步，已保留当前进度并自动重试；不会重复提交转发。"_s;
    }
    // Must come before _schedulePoll, which arms nothing while a read is marked as running.
    _status.refreshing = false;
    _schedulePoll();
    _context.notify();
}

Task<> ForwardTracker::control(Control control) {
    const bool pause = control == Control::pause;
    if (!_canAsk() || !(pause ? _status.task->canPause() : _status.task->canResume())) {
        co_return;
    }
    const ForwardTaskProgress asked = *_status.task;
    // Runs when the coroutine is left, also by an exception, so a failed request cannot leave the
    // controls blocked.
    const Finally idle(this, [this] {
        _status.controlBusy = false;
        // Also for a job that has taken this one's place, whose read may have come due meanwhile.
        _schedulePoll();
        _context.notify();
    });
    _status.controlBusy = true;
    _pollTimer.stop();
    _context.notify();

    ForwardApi& jobs = _context.repository()->forwarding();
    const ForwardTaskProgress answer = co_await (pause ? jobs.pauseForwardTask(asked.jobId, asked.totalCount)
                                                       : jobs.resumeForwardTask(asked.jobId, asked.totalCount));
    // The job may have been dismissed or replaced during the wait; its answer must not overwrite
    // another job.
    if (_status.task && _status.task->jobId == asked.jobId) {
        _takeProgress(withJobId(answer, asked.jobId));
    }
}

void ForwardTracker::dismiss() {
    ++_epoch;
    _pollTimer.stop();
    _pollFailures = 0;
    // A control request under way clears controlBusy itself when it ends, so the flag survives the
    // reset.
    _status = {.controlBusy = _status.controlBusy};
    _context.notify();
}

bool ForwardTracker::_canAsk() const {
    return _status.task && _status.task->hasServerTaskId() && !_status.controlBusy && !_status.refreshing &&
           !_context.isDisposed();
}

void ForwardTracker::_takeProgress(ForwardTaskProgress progress) {
    _status.task = std::move(progress);
    _status.syncError.reset();
    _status.updatedAt = _context.clock().now();
    _pollFailures = 0;
}

// Stopping first leaves at most one poll pending. After two failed reads in a row the delay comes
// from forwardTaskPollRetryDelay(2); the next good answer resets the count and the two-second
// rhythm returns.
void ForwardTracker::_schedulePoll() {
    _pollTimer.stop();
    if (_canAsk() && _status.task->accepted && !_status.task->isFinished()) {
        _pollTimer.start(_status.syncError ? forwardTaskPollRetryDelay(_pollFailures) : kPollInterval,
                         [this] { refresh(); });
    }
}

} // namespace quorvia
