/*
 * Drives one call from start or answer to its end, and owns the state that the media and signal
 * methods of the class also change. A call enters through _begin, which gives it a new serial,
 * moves on through _change, and ends in _showEnded, which keeps the result on display for 1800 ms
 * before the state is reset. The serial and the mode let code that waited find out whether its
 * call has ended or been replaced. Leaving the media channel is a separate step, _cleanUpEngine.
 */
#include "features/chat/data/controller/calls/call_session.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/platform/kiv_chat_sounds.h"
#include "features/chat/data/call/call_diagnostics.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/calls/call_permissions.h"
#include "features/chat/data/controller/calls/call_texts.h"
#include "features/chat/data/im/kiv_im_client.h"

namespace quorvia {
namespace {

constexpr Duration kEndedDisplay = 1800ms;
const QString kNotConfiguredText = u"声网服务未配置"_s;

void beginCallAction(const QString& action, const KivCallState& call, const Json& stateBefore = {}) {
    KivOperationLog::beginAction(action, u"call"_s, {.targetId = call.callId, .stateBefore = stateBefore});
}

} // namespace

// _engineCallbacks runs while _engine is being initialised, when _call and the timers do not exist
// yet. It may only read the base class's members and build lambdas that use this later.
CallSession::CallSession(const ChatState& state, ConnectionKeeper& connection, RtcEngineFactory createEngine)
    : ChatService(state),
      _connection(connection),
      _engine(std::make_shared<KivCallEngine>(_engineCallbacks(), _context.clock(), std::move(createEngine))) {
    connect(&_context, &SessionContext::disposing, this, &CallSession::_shutDown);
}

Task<> CallSession::loadConfig() {
    _rtcAppId = co_await _context.repository()->configuration().agoraAppId();
}

Task<> CallSession::start(KivCallType type) {
    const std::optional<KivChat> chat = _open.chat();
    if (!chat) {
        co_return;
    }
    const QString peerUid = peerUidOf(*chat);
    KivOperationLog::beginAction(u"call.start_"_s + call::typeName(type), u"user"_s,
                                 {.targetId = peerUid, .details = Json::object({{"chatlinkid", chat->chatlinkid()}})});
    if (chat->isGroup() || peerUid.isEmpty()) {
        co_return _banner.show(chat->isGroup() ? u"群聊暂不支持直接拨打语音/视频"_s : u"无法识别对方 UID"_s);
    }
    if (_rtcAppId.isEmpty()) {
        co_await loadConfig();
    }
    if (const std::optional<QString> refusal = _refusalToStart(type)) {
        co_return _banner.show(*refusal);
    }
    if (!co_await ensureCallPermissions(type)) {
        co_return _banner.show(callPermissionText(type));
    }

    KivChatSounds::stopRinging();
    // Resetting first raises the serial, so work still waiting on the previous call finds itself
    // outdated while the engine leaves its channel. The new call then begins with a serial of its
    // own.
    _begin({});
    co_await _cleanUpEngine();
    _begin({.mode = KivCallMode::outgoing,
            .type = type,
            .direction = kOutgoing.toString(),
            .channelName = buildCallChannelName(_context.userId(), peerUid),
            .peerUid = peerUid,
            .peerName = chat->name(),
            .peerAvatar = chat->avatar().value_or(QString())});
    const int serial = _serial;
    KivChatSounds::startOutgoingRingback();
    _context.notify();
    // The call may be over or replaced once listeners have been notified, and then no invitation
    // may go out.
    if (!_isLive(serial)) {
        co_return;
    }
    try {
        _context.im().sendCallInvite(peerUid, type);
    } catch (const std::exception& failure) {
        _showEnded(callErrorText(failure));
    }
}

std::optional<QString> CallSession::_refusalToStart(KivCallType type) const {
    if (type == KivCallType::audio && !_switches.voiceCallEnabled()) {
        return u"语音通话未开启"_s;
    }
    if (type == KivCallType::video && !_switches.videoCallEnabled()) {
        return u"视频通话未开启"_s;
    }
    if (_rtcAppId.isEmpty()) {
        return kNotConfiguredText;
    }
    if (!_context.im().isConnected()) {
        return u"IM 未连接，无法发起通话"_s;
    }
    return std::nullopt;
}

Task<> CallSession::answer() {
    beginCallAction(u"call.answer"_s, _call);
    // Evaluated afresh after each wait. If call 7 is cancelled during the permission request, its
    // mode is no longer incoming, and if another invitation follows, the serial is 8 and this
    // answer does not pick up the wrong call.
    const auto stillRings = [this, serial = _serial] { return _serial == serial && _isRinging(); };
    if (stillRings() && _rtcAppId.isEmpty()) {
        co_await loadConfig();
    }
    if (!stillRings()) {
        co_return;
    }
    if (_rtcAppId.isEmpty()) {
        _reply(CallReply::failed, kNotConfiguredText);
        co_return _showEnded(kNotConfiguredText);
    }
    if (!co_await ensureCallPermissions(_call.type) && stillRings()) {
        _reply(CallReply::failed, u"没有摄像头或麦克风权限"_s);
        co_return _showEnded(callPermissionText(_call.type));
    }
    // A leave still running for an earlier call has to finish before _accept joins on the same
    // engine.
    if (const std::optional<Task<>> cleanup = _engineCleanup.running()) {
        co_await *cleanup;
    }
    if (stillRings()) {
        co_await _accept();
    }
}

Task<> CallSession::reject() {
    beginCallAction(u"call.reject"_s, _call);
    if (_isRinging()) {
        _reply(CallReply::declined, u"对方暂时不方便接听"_s);
        co_await _finish(u"已拒接"_s);
    }
}

Task<> CallSession::end() {
    if (_call.mode == KivCallMode::idle) {
        co_return;
    }
    const Json mode = Json::object({{"mode", callModeName(_call.mode)}});
    beginCallAction(u"call.end"_s, _call, mode);
    const bool hasId = !_call.callId.isEmpty();
    // An outgoing call has no id until the peer's reply arrives, so hanging up before that sends a
    // cancel. The names match what _farewell picks.
    const QString signal = hasId ? u"end_signal"_s : u"cancel_signal"_s;
    try {
        _context.im().send(_farewell());
        _record(signal + u"_sent"_s, {.result = u"success"_s, .details = mode});
    } catch (const std::exception& failure) {
        _record(signal + u"_failed"_s,
                {.result = u"error"_s, .message = errorText(failure), .details = mode.with({{"stack", Q_FUNC_INFO}})});
    }
    _showEnded(hasId ? u"已挂断"_s : u"已取消"_s);
    co_await _cleanUpEngine();
}

Task<> CallSession::toggleMute() {
    beginCallAction(u"call.toggle_mute"_s, _call, Json::object({{"muted", _call.muted}}));
    const int serial = _serial;
    const bool muted = !_call.muted;
    co_await _engine->setMuted(muted);
    if (_serial == serial) {
        _change({.muted = muted});
    }
}

void CallSession::toggleSpeaker() {
    beginCallAction(u"call.toggle_speaker"_s, _call, Json::object({{"speakerOn", _call.speakerOn}}));
    _change({.speakerOn = !_call.speakerOn});
}

Task<> CallSession::toggleCamera() {
    beginCallAction(u"call.toggle_camera"_s, _call, Json::object({{"cameraOff", _call.cameraOff}}));
    const int serial = _serial;
    const bool off = !_call.cameraOff;
    co_await _engine->setCameraOff(off);
    if (_serial == serial) {
        _change({.cameraOff = off});
    }
}

Task<> CallSession::switchCamera() {
    beginCallAction(u"call.switch_camera"_s, _call);
    return _engine->switchCamera();
}

void CallSession::setMinimized(bool minimized) {
    if (_call.active() && _call.minimized != minimized) {
        _change({.minimized = minimized});
    }
}

// Stopping the timers keeps the old call from touching the new one: for a call begun 1000 ms after
// the last one ended, the pending reset would otherwise wipe it 800 ms later. Notifying is left to
// the caller.
void CallSession::_begin(KivCallState call) {
    _clearTimers();
    ++_serial;
    _mediaSignalSent = false;
    _call = std::move(call);
}

void CallSession::_change(const KivCallState::Changes& changes) {
    _call = _call.copyWith(changes);
    _context.notify();
}

// Any reply or farewell has to be sent before this, since in the background it closes the socket.
// The serial stays the same; the mode marks the call as over.
void CallSession::_showEnded(const QString& text) {
    KivChatSounds::stopRinging();
    _clearTimers();
    _mediaSignalSent = false;
    // Only the call has kept the socket open.
    if (_context.inBackground()) {
        _connection.closeSocket();
        _connection.setStatus(ConnectionStatus::closed);
    }
    _endedTimer.start(kEndedDisplay, [this] {
        _begin({});
        _context.notify();
    });
    _change({.mode = KivCallMode::ended, .reason = text, .joined = false, .remoteJoined = false});
}

Task<> CallSession::_finish(QString text) {
    // A second ending, such as a remote end packet after the user hung up, neither replaces the
    // text nor restarts the display time.
    if (!_call.active()) {
        return KivChatSounds::stopRinging();
    }
    _showEnded(text);
    return _cleanUpEngine();
}

void CallSession::_clearTimers() {
    _clockTimer.stop();
    _endedTimer.stop();
    _signalingTimer.stop();
}

Task<> CallSession::_cleanUpEngine() {
    return _engineCleanup.run([this] { return _engine->leave(); });
}

void CallSession::_shutDown() {
    if (_call.active()) {
        KivChatSounds::stopRinging();
        // Sent before the engine goes, and through _trySend so that a dead socket cannot keep
        // dispose from running.
        _trySend(_farewell());
    }
    _engine->dispose();
}

void CallSession::_record(const QString& action, LogEvent event) const {
    event.targetType = u"call"_s;
    event.targetId = _call.callId;
    KivOperationLog::record(u"call"_s, action, event);
}

} // namespace quorvia
