/*
 * Joins the media channel and turns the engine's events into call state. An outgoing call joins
 * once the peer has accepted; an incoming one joins when the user answers, and the accepting reply
 * goes out only after that has worked. Both go through _joinChannel, which throws on a failure and
 * returns false when its call ended during a wait for permission or token. The engine's callbacks
 * then report the channel and the peer, and the clock starts with the peer's arrival.
 */
#include "core/platform/kiv_chat_sounds.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/calls/call_permissions.h"
#include "features/chat/data/controller/calls/call_session.h"
#include "features/chat/data/controller/calls/call_texts.h"

namespace quorvia {

/// Whatever ends a call leaves the channel too, so a call that ended during a wait here only has to stop.
Task<bool> CallSession::_joinChannel() {
    const int serial = _serial;
    const KivCallType type = _call.type;
    if (!co_await ensureCallPermissions(type)) {
        throw ApiException(callPermissionText(type));
    }
    if (!_isLive(serial)) {
        co_return false;
    }
    // A user id that does not parse to a positive number ends as 0 or less and is refused before a
    // token is requested.
    const qint64 uid = parseInteger(_context.userId()).value_or(0);
    if (uid <= 0) {
        throw ApiException(u"当前用户 UID 无效"_s);
    }
    const QString token = co_await _context.repository()->configuration().rtcToken(_call.channelName, uid);
    if (!_isLive(serial)) {
        co_return false;
    }
    // Mute and camera are read here, after the waits, so a toggle made meanwhile still counts.
    co_await _engine->join({.appId = _rtcAppId,
                            .channel = _call.channelName,
                            .token = token,
                            .type = type,
                            .uid = uid,
                            .muted = _call.muted,
                            .cameraOff = _call.cameraOff});
    // The call may have ended during the join itself, so callers check _isLive once more.
    co_return true;
}

Task<> CallSession::_joinAfterAcceptance() {
    if (!_call.active() || _call.direction != kOutgoing || _call.callId.isEmpty()) {
        co_return;
    }
    const int serial = _serial;
    try {
        if (co_await _joinChannel() && _isLive(serial)) {
            _sendMediaSignalOnce();
        }
    } catch (const std::exception& failure) {
        if (_isLive(serial)) {
            _record(u"outgoing_media_start_failed"_s, {.result = u"error"_s,
                                                       .message = errorText(failure),
                                                       .details = Json::object({{"stack", Q_FUNC_INFO}})});
            _trySend(_farewell());
            _showEnded(callErrorText(failure));
        }
    }
    // A leave that ran while the join was under way may have come too early, so a dead call leaves
    // again. If another call is active by now, the channel is left alone for it.
    if (!_call.active()) {
        co_await _cleanUpEngine();
    }
}

Task<> CallSession::_accept() {
    const int serial = _serial;
    KivChatSounds::stopRinging();
    // Leaving the incoming mode makes a second answer or a reject do nothing.
    _change({.mode = KivCallMode::connecting, .reason = QString()});
    try {
        if (co_await _joinChannel() && _isLive(serial)) {
            _reply(CallReply::accepted);
            _sendMediaSignalOnce();
        }
    } catch (const std::exception& failure) {
        if (_isLive(serial)) {
            _reply(CallReply::failed, u"无法使用摄像头或麦克风"_s);
            _showEnded(callErrorText(failure));
        }
    }
    if (!_call.active()) {
        co_await _cleanUpEngine();
    }
}

KivCallEngine::Callbacks CallSession::_engineCallbacks() {
    // Holds the repository itself rather than this, so fetching a token does not touch the session
    // object.
    const auto fetchToken = [repository = _context.repository()](QString channel, qint64 uid) {
        return repository->configuration().rtcToken(std::move(channel), uid);
    };
    return {
        .onJoined = [this] { _handleRtcJoined(); },
        .onRemoteJoined = [this](qint64 uid) { _handleRtcRemoteJoined(uid); },
        .onRemoteLeft = [this] { _finish(u"对方已挂断"_s); },
        .tokenProvider = fetchToken,
        .onDisconnected = [this](const QString& reason) { _finish(callDisconnectText(reason)); },
        .onError = [this](const QString& message) { _banner.show(callErrorText(message)); },
    };
}

void CallSession::_handleRtcJoined() {
    if (_call.active()) {
        _change({.reason = QString(), .joined = true});
        _sendMediaSignalOnce();
    }
}

void CallSession::_handleRtcRemoteJoined(qint64 uid) {
    if (!_call.active()) {
        return;
    }
    // Started once: a repeated event at 42 seconds lets the count go on to 43.
    if (!_clockTimer.isActive()) {
        _clockTimer.startPeriodic(1s, [this] { _change({.elapsedSeconds = _call.elapsedSeconds + 1}); });
    }
    _change({.mode = KivCallMode::calling, .reason = QString(), .remoteJoined = true, .remoteAgoraUid = uid});
    _sendMediaSignalOnce();
}

} // namespace quorvia
