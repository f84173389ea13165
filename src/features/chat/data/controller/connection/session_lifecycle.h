#pragma once

#include "base/async.h"
#include "base/task.h"
#include "features/chat/data/controller/history/chat_navigator.h"
#include "features/chat/data/controller/home/home_loader.h"

#include <QString>

#include <optional>

namespace quorvia {

enum class ImStatus;

/// Starts the session, and carries it through lost connections, server outages and the background.
class SessionLifecycle : public ChatService {
    Q_OBJECT

public:
    struct Uses {
        ConnectionKeeper& connection;
        HomeLoader& home;
        HistoryLoader& history;
        ChatNavigator& navigator;
    };

    SessionLifecycle(const ChatState& state, const Uses& uses) : ChatService(state), _uses(uses) {}

    /// Ends after the first attempt to connect, whatever came of it.
    Task<> start();
    void handleStatus(ImStatus status);
    void scheduleServerRecovery(std::optional<Duration> retryAfter);

    void enterBackground();
    Task<> resume();
    /// Until the task ends, the socket outlives the start of the background by a grace.
    Task<> holdNativeUiLease(Task<> until);
    [[nodiscard]] bool hasNativeUiLease() const { return _leaseCount > 0; }

signals:
    /// The first attempt to connect is over.
    void started();
    /// Both come before the screens are told.
    void connectionEstablished();
    void connectionLost(const QString& status);

private:
    void _handleConnected();
    void _handleLost(ImStatus status);
    Task<> _requestHistoryNextTurn();
    Task<> _recoverServer();
    void _deferClosing();
    void _closeSocketForBackground();
    Task<> _resumeUntilCurrent();
    Task<> _reconnectAfterResume();
    void _scheduleStableCheck();
    Task<> _reconcile();
    void _scheduleInitialReconcile();

    Uses _uses;
    bool _hasConnectedBefore = false;
    SessionTimer _recoveryTimer{_context};
    int _recoveryAttempt = 0;
    bool _recovering = false;
    SessionTimer _stableTimer{_context};
    SessionTimer _initialReconcileTimer{_context};
    int _leaseCount = 0;
    SessionTimer _graceTimer{_context};
    SingleFlight<> _resuming;
    bool _resumeRequested = false;
};

} // namespace quorvia
