#pragma once

#include "base/async.h"
#include "base/task.h"
#include "core/diagnostics/log_event.h"
#include "features/chat/data/call/kiv_call_engine.h"
#include "features/chat/data/controller/connection/connection_keeper.h"
#include "features/chat/data/controller/state/chat_state.h"
#include "features/chat/data/im/outgoing_packets.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

/// The session's one audio or video call: its signals on the IM socket, its media and its state.
/// The end of the session hangs up and releases the engine.
class CallSession : public ChatService {
public:
    CallSession(const ChatState& state, ConnectionKeeper& connection, RtcEngineFactory createEngine);

    [[nodiscard]] const KivCallState& state() const { return _call; }
    [[nodiscard]] KivCallEngine& engine() const { return *_engine; }
    [[nodiscard]] const QString& rtcAppId() const { return _rtcAppId; }
    /// Never fails.
    Task<> loadConfig();

    /// Calls the peer of the open conversation. A refusal goes to the banner.
    Task<> start(KivCallType type);
    Task<> answer();
    Task<> reject();
    Task<> end();

    Task<> toggleMute();
    void toggleSpeaker();
    Task<> toggleCamera();
    Task<> switchCamera();
    void setMinimized(bool minimized);

    /// Answers whether it was a call packet.
    bool handlePacket(const ImPacket& packet);
    /// A call outlives the IM socket for a while. Neither notifies.
    void handleSignalingLost(const QString& status);
    void handleSignalingRestored();

private:
    static constexpr QStringView kOutgoing = u"outgoing";
    static constexpr QStringView kIncoming = u"incoming";

    [[nodiscard]] std::optional<QString> _refusalToStart(KivCallType type) const;
    [[nodiscard]] bool _isLive(int serial) const { return _serial == serial && _call.active(); }
    [[nodiscard]] bool _isRinging() const { return _call.mode == KivCallMode::incoming && !_call.callId.isEmpty(); }
    void _begin(KivCallState call);
    void _change(const KivCallState::Changes& changes);
    void _showEnded(const QString& text);
    Task<> _finish(QString text);
    void _clearTimers();
    Task<> _cleanUpEngine();
    void _shutDown();

    /// False when the call ended meanwhile.
    Task<bool> _joinChannel();
    Task<> _joinAfterAcceptance();
    Task<> _accept();
    [[nodiscard]] KivCallEngine::Callbacks _engineCallbacks();
    void _handleRtcJoined();
    void _handleRtcRemoteJoined(qint64 uid);

    [[nodiscard]] bool _isCurrentCallPacket(const Json& body) const;
    void _handleInvitation(const Json& body);
    void _handleReply(const Json& body);
    void _handleMediaSignal(const Json& body);
    void _handleRemoteEnd(const Json& body);
    void _handleRemoteCancel(const Json& body);
    void _handleServerResponse(const Json& body);
    void _giveUpSignaling();

    /// Answers whether the packet went out.
    bool _trySend(const ImPacket& packet);
    void _reply(CallReply result, const QString& reason = {});
    void _sendMediaSignalOnce();
    [[nodiscard]] ImPacket _farewell() const;
    void _record(const QString& action, LogEvent event) const;

    ConnectionKeeper& _connection;
    std::shared_ptr<KivCallEngine> _engine;
    SingleFlight<> _engineCleanup;
    QString _rtcAppId;
    KivCallState _call;
    /// Raised by each call, so that work that waited can tell its own call from the next one.
    int _serial = 0;
    bool _mediaSignalSent = false;
    SessionTimer _clockTimer{_context};
    SessionTimer _endedTimer{_context};
    /// Runs while the call waits for the IM socket.
    SessionTimer _signalingTimer{_context};
};

} // namespace quorvia
