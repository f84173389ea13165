/*
 * Runs the chat session through start, connection, loss, background and resume. Status changes
 * from the IM client update the connection, the open chat and the timers, and signals pass them on
 * to the other collaborators. A connection must hold for some seconds before the back-off is reset
 * and the home list is brought up to date. HTTP failures have a recovery of their own with a
 * separate count. In the background the socket is closed, unless a call or a short-lived native
 * window keeps it open.
 */
#include "features/chat/data/controller/connection/session_lifecycle.h"

#include "base/async.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_errors.h"
#include "core/storage/session_store.h"
#include "features/chat/data/controller/rules/back_off.h"
#include "features/chat/data/im/kiv_im_client.h"

#include <exception>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

constexpr std::chrono::seconds kNativeUiGrace = 30s;

void recordLease(const QString& action, int leaseCount) {
    KivOperationLog::record(
        u"lifecycle"_s, action,
        {.details = Json::object({{"reason", "chat_report_image_gallery"}, {"leaseCount", leaseCount}})});
}

} // namespace

// The snapshot comes first because it needs no turn on the network. The slot taken next also
// covers connectIm, which would otherwise wait for another one.
Task<> SessionLifecycle::start() {
    co_await _uses.home.restoreSnapshot();
    co_await _uses.connection.waitForSlot(u"startup"_s, true);
    co_await _switches.load();
    _switches.startRefresh();
    co_await _uses.connection.connectIm();
    // Also reached when the connect failed, since connectIm reports its failures instead of
    // throwing them.
    emit started();
}

void SessionLifecycle::handleStatus(ImStatus status) {
    switch (status) {
    case ImStatus::connected:
        _handleConnected();
        break;
    case ImStatus::closed:
    case ImStatus::error:
        _handleLost(status);
        break;
    case ImStatus::connecting:
        _uses.connection.setStatus(ConnectionStatus::connecting);
        break;
    case ImStatus::paused:
        // The IM client reconnects by itself when a route is active again.
        _uses.connection.setStatus(ConnectionStatus::paused);
        break;
    }
    // Once for every status, after the handlers have run, so listeners see the finished state.
    _context.notify();
}

void SessionLifecycle::_handleConnected() {
    _uses.connection.setStatus(ConnectionStatus::connected);
    _uses.connection.cancelReconnect();
    _recoveryTimer.stop();
    _banner.clearRecoverableError();
    _uses.history.resetPendingRequest();
    // False only for the first connection of this object; after that messages may have been
    // missed, so an open chat must sync its tail again.
    const bool isReconnect = std::exchange(_hasConnectedBefore, true);
    if (_open.chat()) {
        if (isReconnect) {
            _uses.history.requireTailResync();
        }
        _open.setEmptyViewState(ChatHistoryViewState::loading);
        _requestHistoryNextTurn();
    }
    _scheduleStableCheck();
    emit connectionEstablished();
}

void SessionLifecycle::_handleLost(ImStatus status) {
    _uses.connection.setStatus(status == ImStatus::error ? ConnectionStatus::error : ConnectionStatus::closed);
    // A connection lost before the check fires does not reset the back-off, so a socket that keeps
    // dropping is retried ever more slowly.
    _stableTimer.stop();
    _uses.history.resetPendingRequest();
    _open.setEmptyViewState(ChatHistoryViewState::offline);
    emit connectionLost(imStatusText(status));
    _uses.connection.scheduleReconnect();
}

// Needs an open chat. It is copied because the user may open another one, or the socket may drop,
// before the next turn; both are checked again afterwards.
Task<> SessionLifecycle::_requestHistoryNextTurn() {
    const KivChat chat = *_open.chat();
    co_await nextTurn();
    if (_open.isOpen(chat) && _context.im().isConnected()) {
        _uses.history.requestInitial(_open.messages().isEmpty());
    }
}

void SessionLifecycle::scheduleServerRecovery(std::optional<Duration> retryAfter) {
    // One recovery at a time: while one is scheduled, a further failure neither moves it nor
    // raises the count.
    if (_recoveryTimer.isActive()) {
        return;
    }
    const Duration delay =
        serverRecoveryDelay(_recoveryAttempt++, _context.random().below(kJitterWindowMs + 1), retryAfter);
    KivOperationLog::record(u"http"_s, u"server_recovery_scheduled"_s,
                            {.details = retryDetails(_recoveryAttempt, delay, retryAfter)});
    _recoveryTimer.start(delay, [this] { _recoverServer(); });
}

Task<> SessionLifecycle::_recoverServer() {
    if (std::exchange(_recovering, true)) {
        co_return;
    }
    // Declared after the check, so a call that was turned away does not clear the flag of the one
    // still running.
    const Finally idle(this, [this] { _recovering = false; });
    try {
        // Covers the next connect only if the socket is down. Otherwise connectIm below would
        // return at once and the reservation would be left for some later connect.
        co_await _uses.connection.waitForSlot(u"http_recovery"_s, !_context.im().isConnected());
        // A list that came from the server and is not empty is kept, and no request is made.
        if (const HomeLoader::Status& home = _uses.home.status(); home.loadedFromServer && !_list.chats().isEmpty()) {
            KivOperationLog::record(
                u"cache"_s, u"desktop_recovery_kept_cached_home"_s,
                {.details = Json::object({{"chatCount", _list.chats().size()}, {"cachedAtMs", home.listTimeMs}})});
        } else {
            co_await _uses.home.refreshOrFail();
        }
    } catch (const std::exception& failure) {
        // The refresh has put the failure on the banner, which schedules the next attempt if one can help.
        if (!isRecoverableNetworkError(failure)) {
            // Another try cannot help here, so a timer that may have been set is stopped.
            _recoveryTimer.stop();
        }
        co_return;
    }
    _recoveryTimer.stop();
    _recoveryAttempt = 0;
    _banner.clear();
    _context.notify();
    co_await _uses.connection.connectIm();
    _uses.history.requestWhenReady(true);
}

// An active call keeps the socket, a native window defers the closing, and otherwise it closes at
// once.
void SessionLifecycle::enterBackground() {
    if (_context.inBackground()) {
        return;
    }
    // Set before anything else, because the connection keeper reads it to decide whether it may
    // connect.
    _context.setInBackground(true);
    _stableTimer.stop();
    _initialReconcileTimer.stop();
    if (const KivCallState call = _uses.connection.callState(); call.active()) {
        KivOperationLog::record(
            u"call"_s, u"app_background"_s,
            {.targetType = u"call"_s,
             .targetId = call.callId,
             .details = Json::object({{"rtcJoined", call.joined}, {"remoteJoined", call.remoteJoined}})});
    } else if (hasNativeUiLease()) {
        _deferClosing();
    } else {
        _graceTimer.stop();
        _closeSocketForBackground();
    }
    _context.notify();
}

void SessionLifecycle::_deferClosing() {
    const Json grace = Json::object({{"graceSeconds", kNativeUiGrace.count()}});
    _uses.connection.setStatus(ConnectionStatus::backgroundTransient);
    KivOperationLog::record(u"lifecycle"_s, u"transient_native_ui_background_deferred"_s,
                            {.details = grace.with({{"leaseCount", _leaseCount}})});
    // The lease is not looked at again: after 30 seconds the socket closes even if the native
    // window is still open. Only a call begun meanwhile prevents it, or a resume, which stops the
    // timer.
    _graceTimer.start(kNativeUiGrace, [this, grace] {
        if (!_uses.connection.callState().active()) {
            _closeSocketForBackground();
            KivOperationLog::record(u"lifecycle"_s, u"transient_native_ui_grace_expired"_s, {.details = grace});
            _context.notify();
        }
    });
}

// Does not notify, so both callers do it afterwards.
void SessionLifecycle::_closeSocketForBackground() {
    _uses.navigator.leaveForBackground();
    _uses.connection.closeSocket();
    _open.setEmptyViewState(ChatHistoryViewState::offline);
}

Task<> SessionLifecycle::holdNativeUiLease(Task<> until) {
    recordLease(u"transient_native_ui_started"_s, ++_leaseCount);
    // Waits for the end whatever the outcome, so the count also falls when the work failed. Two
    // overlapping leases log 1, 2, 1, 0.
    co_await settled(until);
    recordLease(u"transient_native_ui_finished"_s, --_leaseCount);
}

Task<> SessionLifecycle::resume() {
    if (_context.isDisposed() || (!_context.inBackground() && _context.im().isConnected())) {
        return Task<>::ready();
    }
    // A resume that still runs may have seen the background in between, so it is asked to go round once more.
    _resumeRequested = _resumeRequested || _context.inBackground() || !_resuming.isRunning();
    // Must follow the line above, which still has to see whether the app was in the background.
    _context.setInBackground(false);
    _graceTimer.stop();
    return _resuming.run([this] { return _resumeUntilCurrent(); });
}

Task<> SessionLifecycle::_resumeUntilCurrent() {
    // The request is cleared before the work starts, so one made during the await is seen on the
    // next pass. For example, if the app goes to the background and returns while the first pass
    // is connecting, a second pass follows.
    while (std::exchange(_resumeRequested, false) && !_context.inBackground()) {
        co_await _reconnectAfterResume();
    }
    // The flight would end only a turn from now, and a resume in between would be lost.
    _resuming.forget();
}

Task<> SessionLifecycle::_reconnectAfterResume() {
    _uses.home.resumeInvalidation();
    _uses.connection.cancelReconnect();
    if (_context.im().isConnected()) {
        _uses.connection.setStatus(ConnectionStatus::connected);
        // The background cancelled the check, and with it a reconcile that may still be due.
        _scheduleStableCheck();
    } else {
        _uses.history.resetPendingRequest();
        _uses.connection.closeSocket();
        _context.notify();
        // connectIm would join an attempt that is still running, and that one belongs to the
        // socket just closed. Waiting for its end makes the next call start a new attempt.
        co_await _uses.connection.attemptEnded();
        co_await _uses.connection.connectIm();
    }
    _uses.navigator.restoreAfterResume();
    _context.notify();
}

void SessionLifecycle::_scheduleStableCheck() {
    const bool deferred = _uses.home.status().loadedFromServer && _uses.home.needsReconcile();
    // Three to ten seconds in the ordinary case, since below(7001) adds 0 to 7000 ms. A list from
    // the server that is due for a reconcile waits 30 seconds.
    const Duration delay = deferred ? 30s : 3s + std::chrono::milliseconds(_context.random().below(7001));
    _stableTimer.start(delay, [this, deferred, delay] {
        // Neither going to the background nor losing the socket should count as a stable
        // connection.
        if (_context.inBackground() || !_context.im().isConnected()) {
            return;
        }
        _uses.connection.resetBackOff();
        Json details = Json::object({{"syncHome", true}, {"delayMs", toMilliseconds(delay)}});
        if (deferred) {
            details.set("deferredDesktopHomeReconcile", true);
        }
        KivOperationLog::record(u"im"_s, u"connection_stable"_s, {.result = u"success"_s, .details = details});
        _reconcile();
    });
}

// Refreshes the home list now, later or not at all, depending on where it came from and whether it
// is due, then asks for history.
Task<> SessionLifecycle::_reconcile() {
    if (!_uses.home.status().loadedFromServer) {
        // The spread over the first minutes is for lists on show: with none, the user would look at an empty list.
        if (_list.chats().isEmpty()) {
            co_await _uses.home.refresh();
        } else {
            _scheduleInitialReconcile();
        }
    } else if (_uses.home.needsReconcile()) {
        co_await _uses.home.refresh();
    } else {
        KivOperationLog::record(u"cache"_s, u"desktop_home_reconcile_skipped"_s,
                                {.details = Json::object({{"cachedAtMs", _uses.home.status().listTimeMs},
                                                          {"reason", "fresh_cached_preview"}})});
    }
    // Checked again because the socket may have dropped during a refresh.
    if (_context.im().isConnected()) {
        _uses.history.requestWhenReady(false);
    }
}

void SessionLifecycle::_scheduleInitialReconcile() {
    if (_initialReconcileTimer.isActive()) {
        return;
    }
    // Built from the user and the profile, within a window of 110 seconds, so that windows with
    // different profiles tend to start at different times.
    const Duration delay =
        stableClientJitter({u"home-index"_s, _context.userId(), QString::number(SessionStore::profile())}, 110'000);
    KivOperationLog::record(u"cache"_s, u"initial_home_page_reconcile_scheduled"_s,
                            {.details = Json::object({{"delayMs", toMilliseconds(delay)}})});
    _initialReconcileTimer.start(delay, [this] {
        // Much can happen in that wait: without a socket there is no point in asking, and another
        // path may have loaded the list already.
        if (_context.im().isConnected() && !_uses.home.status().loadedFromServer) {
            _uses.home.refresh();
        }
    });
}

} // namespace quorvia
