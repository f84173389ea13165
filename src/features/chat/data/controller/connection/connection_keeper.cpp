/*
 * Brings up the IM socket and decides when to try again. An attempt waits for a slot among the
 * windows, then for the server's admission, and only then connects. However it ends, it releases
 * its ticket and asks for a reconnect, which does nothing if the socket is up. The back-off count
 * and a delay named by the server live between attempts until they are used or reset.
 */
#include "features/chat/data/controller/connection/connection_keeper.h"

#include "base/async.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/connection_admission.h"
#include "core/storage/session_store.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/back_off.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

// The third failure ends the asking: the attempt then goes on without admission after a
// random-looking but repeatable pause.
constexpr int kMaxAdmissionFailures = 3;

/// Not a member: the ticket goes back even when the session ends while it is being asked for or used.
Task<> handBackTicket(std::shared_ptr<ChatRepository> repository, Task<RecoveryAdmission> request, Task<> attemptOver) {
    try {
        if (const RecoveryAdmission admission = co_await request; admission.granted && !admission.ticket.isEmpty()) {
            // The ticket covers the whole attempt, so it is returned only when that has ended,
            // whether it succeeded or failed.
            co_await settled(attemptOver);
            co_await repository->configuration().completeRecoveryAdmission(admission.ticket);
        }
    } catch (const std::exception&) {
        // A ticket that is not handed back expires.
    }
}

void recordAdmission(const QString& action, const LogEvent& event) {
    KivOperationLog::record(u"connection_admission"_s, action, event);
}

} // namespace

// Callers that arrive during an attempt share its task instead of starting a second one.
Task<> ConnectionKeeper::connectIm() {
    if (!_mayConnect() || _context.im().isConnected()) {
        return Task<>::ready();
    }
    return _connecting.run([this] { return _connect(); });
}

Task<> ConnectionKeeper::attemptEnded() const {
    // With no attempt running the task is already complete, so callers need not check first.
    return settled(_connecting.running().value_or(Task<>::ready()));
}

void ConnectionKeeper::closeSocket() {
    cancelReconnect();
    _context.im().close();
    _status = ConnectionStatus::closed;
}

void ConnectionKeeper::scheduleReconnect() {
    // The running attempt calls this again at its end, so a loss reported meanwhile need not set a
    // timer.
    if (!_mayConnect() || _attemptRunning || _context.im().isConnected() || _reconnectTimer.isActive()) {
        return;
    }
    // Taken out as it is read, so a delay from the server shapes one retry only.
    const std::optional<Duration> retryAfter = std::exchange(_retryAfter, std::nullopt);
    const int attempt = _reconnectAttempt++;
    const QString client = firstText({_context.userId(), "anonymous"}) + u":windows"_s;
    // The first function counts attempts from one, the second from zero. After a reset the first
    // retry passes 1 or 0, and the log shows 1.
    const Duration delay = retryAfter ? webSocketAdmissionRetryDelay(attempt + 1, *retryAfter, client)
                                      : imReconnectDelay(attempt, _context.random().below(kJitterWindowMs + 1));
    KivOperationLog::record(u"im"_s, u"reconnect_scheduled"_s,
                            {.details = retryDetails(_reconnectAttempt, delay, retryAfter)});
    _reconnectTimer.start(delay, [this] { connectIm(); });
}

void ConnectionKeeper::resetBackOff() {
    _reconnectAttempt = 0;
    _retryAfter.reset();
}

Task<> ConnectionKeeper::waitForSlot(QString reason, bool coversNextConnect) {
    // A reservation is spent by the next connect: startup waits with true, and the connect that
    // follows returns here without a second wait.
    if (!coversNextConnect && std::exchange(_slotReserved, false)) {
        co_return;
    }
    const Duration wait = co_await KivWindowsConnectionAdmission::reserveSlot();
    // Set before the pause, and never cleared here, so an earlier reservation survives.
    _slotReserved = _slotReserved || coversNextConnect;
    if (wait > 0s) {
        recordAdmission(u"windows_slot_wait"_s, {.details = Json::object({{"reason", reason},
                                                                          {"delayMs", toMilliseconds(wait)},
                                                                          {"profile", SessionStore::profile()}})});
        co_await _pause(wait);
    }
}

bool ConnectionKeeper::_mayConnect() const {
    return !_context.isDisposed() && (!_context.inBackground() || callState().active());
}

Task<> ConnectionKeeper::_connect() {
    const Completer<> attemptOver;
    _attemptRunning = true;
    try {
        co_await waitForSlot(u"im_connect"_s, false);
        co_await _waitForRecoveryAdmission(attemptOver.task());
        // Asked again because the waits above can be long, and the app may have gone to the
        // background or been disposed since.
        if (_mayConnect()) {
            co_await _context.im().connect();
        }
    } catch (const std::exception& failure) {
        // Kept for scheduleReconnect below, which uses it in place of the usual back-off.
        _retryAfter = retryAfterOf(failure);
        _status = ConnectionStatus::error;
        _banner.reportFailedConnect(failure);
        _context.notify();
    }
    // Must come before scheduleReconnect, which returns at once while an attempt is running.
    _attemptRunning = false;
    // Releases handBackTicket, which waits for this before it returns the ticket.
    attemptOver.complete();
    scheduleReconnect();
}

// Returns when admission is granted, when the server has no such endpoint, after the third
// failure, or when connecting is no longer allowed. Refusals and throttling do not count as
// failures, so they can repeat without limit.
Task<> ConnectionKeeper::_waitForRecoveryAdmission(Task<> attemptOver) {
    const std::shared_ptr<ChatRepository> repository = _context.repository();
    const QString client = _context.userId() + u':' + co_await repository->apiClient()->stableDeviceId();
    int refusals = 0;
    int failures = 0;
    while (!_admissionUnsupported && _mayConnect()) {
        const Task<RecoveryAdmission> request = repository->configuration().requestRecoveryAdmission();
        handBackTicket(repository, request, attemptOver);
        // Set in the handlers and awaited after them, since C++ allows no co_await inside a catch
        // block.
        Duration pause{};
        try {
            const RecoveryAdmission admission = co_await request;
            if (admission.granted) {
                co_return;
            }
            // The server's wait is held between 250 ms and two minutes: 0 becomes 250 ms and
            // 300000 becomes 120 s, each before jitter.
            pause = std::chrono::milliseconds(std::clamp<qint64>(admission.retryAfterMs, 250, 120'000)) +
                    stableClientJitter({u"recovery-admit"_s, client, QString::number(++refusals)}, 2000);
        } catch (const AuthExpiredException&) {
            // Needs its own handler before the general one, or an expired login would be retried
            // as a passing failure.
            throw;
        } catch (const std::exception& failure) {
            const auto* api = dynamic_cast<const ApiException*>(&failure);
            if (api && isMissingEndpoint(*api)) {
                // Nothing in this class clears it, so later attempts skip the question altogether.
                _admissionUnsupported = true;
                pause = stableClientJitter({u"legacy-recovery-start"_s, client}, kJitterWindowMs);
                recordAdmission(u"server_admission_unsupported_legacy_jitter"_s,
                                {.details = Json::object({{"platform", "windows"}})});
            } else if (api && api->isThrottled()) {
                pause = api->retryAfter.value_or(1s) +
                        stableClientJitter({u"recovery-admit-429"_s, client, QString::number(refusals)}, 2000);
            } else if (++failures < kMaxAdmissionFailures) {
                // Two seconds after the first failure and four after the second, plus jitter.
                pause = 1s * (1 << failures) +
                        stableClientJitter({u"recovery-admit-retry"_s, client, QString::number(failures)}, 1500);
            } else {
                pause = stableClientJitter({u"recovery-admit-fallback"_s, client}, kJitterWindowMs);
                recordAdmission(
                    u"server_admission_unavailable_jitter_fallback"_s,
                    {.result = u"warning"_s,
                     .message = errorText(failure),
                     .details = Json::object(
                         {{"platform", "windows"}, {"failures", failures}, {"delayMs", toMilliseconds(pause)}})});
            }
        }
        co_await _pause(pause);
        // Reached after the fallback pause. The count is local, so the next attempt asks the
        // server again.
        if (failures == kMaxAdmissionFailures) {
            co_return;
        }
    }
}

Task<> ConnectionKeeper::_pause(Duration duration) {
    return duration > 0s ? _context.clock().delay(duration) : Task<>::ready();
}

// Leaves retryAfterMs out when the server named no delay, so the log tells that apart from a delay
// of zero.
Json retryDetails(int attempt, Duration delay, std::optional<Duration> retryAfter) {
    Json details = Json::object({{"attempt", attempt}, {"delayMs", toMilliseconds(delay)}});
    if (retryAfter) {
        details.set("retryAfterMs", toMilliseconds(*retryAfter));
    }
    return details;
}

} // namespace quorvia
