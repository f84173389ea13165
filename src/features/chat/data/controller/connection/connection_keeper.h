#pragma once

#include "base/async.h"
#include "base/json.h"
#include "base/task.h"
#include "features/chat/data/controller/controller_types.h"
#include "features/chat/data/controller/session/error_banner.h"
#include "features/chat/domain/call/call_state.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorvia {

/// Connects the IM socket and reconnects it, in its turn among the other windows and the other clients.
class ConnectionKeeper : public Collaborator {
public:
    ConnectionKeeper(SessionContext& context, ErrorBanner& banner) : Collaborator(context), _banner(banner) {}

    /// A call in progress keeps the socket open in the background.
    std::function<KivCallState()> callState = [] { return KivCallState(); };

    [[nodiscard]] ConnectionStatus status() const { return _status; }
    void setStatus(ConnectionStatus status) { _status = status; }

    /// Single flight, and never fails: a failure goes to the banner and schedules a reconnect.
    Task<> connectIm();
    /// Ends when the running attempt, if any, has.
    [[nodiscard]] Task<> attemptEnded() const;
    /// Closes the socket and cancels a scheduled reconnect. It does not notify.
    void closeSocket();

    void scheduleReconnect();
    void cancelReconnect() { _reconnectTimer.stop(); }
    /// The connection has held, so the next loss starts with the shortest delay.
    void resetBackOff();

    /// Waits for this window's turn to use the network. It may cover the next connect too.
    Task<> waitForSlot(QString reason, bool coversNextConnect);

private:
    [[nodiscard]] bool _mayConnect() const;
    Task<> _connect();
    Task<> _waitForRecoveryAdmission(Task<> attemptOver);
    Task<> _pause(Duration duration);

    ErrorBanner& _banner;
    ConnectionStatus _status = ConnectionStatus::closed;
    SingleFlight<> _connecting;
    bool _attemptRunning = false;
    bool _slotReserved = false;
    bool _admissionUnsupported = false;
    SessionTimer _reconnectTimer{_context};
    int _reconnectAttempt = 0;
    std::optional<Duration> _retryAfter;
};

/// What the operation log is told of a scheduled retry.
[[nodiscard]] Json retryDetails(int attempt, Duration delay, std::optional<Duration> retryAfter);

} // namespace quorvia
