/*
 * Routes call packets from the IM socket to handlers that move the call on, and sends the call's
 * own signals. An invitation starts a call, a reply leads to the media join or ends the call, and
 * end, cancel and server packets can close it. When the socket drops, the call lives on for 25
 * seconds and ends unless signalling comes back. Sending here goes through _trySend, so a failed
 * send does not throw into the call's flow.
 */
#include "core/platform/kiv_chat_sounds.h"
#include "features/chat/data/controller/calls/call_session.h"
#include "features/chat/data/controller/calls/call_texts.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

constexpr Duration kSignalingPatience = 25s;
constexpr qint64 kVideoType = 2;
constexpr qint64 kStatusOver = 4;
constexpr qint64 kNotHungUp = 99;

bool resultIs(const Json& body, CallReply result) {
    return intValue(body["result"]) == qToUnderlying(result);
}

} // namespace

bool CallSession::handlePacket(const ImPacket& packet) {
    struct Route {
        int command;
        void (CallSession::*handle)(const Json&);
    };
    static constexpr int kInvitation = 801;
    static constexpr std::array<Route, 7> kRoutes{{
        {kInvitation, &CallSession::_handleInvitation},
        {803, &CallSession::_handleReply},
        {805, &CallSession::_handleMediaSignal},
        {807, &CallSession::_handleMediaSignal},
        {813, &CallSession::_handleRemoteEnd},
        {815, &CallSession::_handleRemoteCancel},
        {888, &CallSession::_handleServerResponse},
    }};

    const auto route = std::ranges::find(kRoutes, packet.command, &Route::command);
    if (route == kRoutes.end()) {
        return false;
    }
    // An invitation brings a new id and so skips the check. Other packets for a foreign call are
    // dropped, yet still count as handled.
    if (packet.command == kInvitation || _isCurrentCallPacket(packet.body)) {
        (this->*route->handle)(packet.body);
    }
    return true;
}

// A missing id on either side counts as a match, because an outgoing call learns its id only from
// the reply. It takes a reply with id a1, and after that a packet for b2 no longer fits.
bool CallSession::_isCurrentCallPacket(const Json& body) const {
    const QString id = callIdOf(body);
    return _call.mode != KivCallMode::idle && (id.isEmpty() || _call.callId.isEmpty() || id == _call.callId);
}

void CallSession::_handleInvitation(const Json& body) {
    const QString id = callIdOf(body);
    if (id.isEmpty()) {
        return;
    }
    if (_call.active()) {
        // Answered with the new invitation's id; _reply would decline the running call instead.
        _trySend(packets::callReply(id, CallReply::declined, u"正在通话"_s));
        return;
    }
    const QString peerUid = firstText(body, {"fromuid", "uid"});
    // The caller's uid goes first in the channel name, as in start, so that both sides join the
    // same channel.
    _begin({.mode = KivCallMode::incoming,
            .type = intValue(body["type"]) == kVideoType ? KivCallType::video : KivCallType::audio,
            .direction = kIncoming.toString(),
            .callId = id,
            .channelName = buildCallChannelName(peerUid, firstText(body, {"touid"}, _context.userId())),
            .peerUid = peerUid,
            .peerName = firstText(body, {"fromnick"}, peerUid.isEmpty() ? u"来电"_s : u"UID "_s + peerUid),
            .peerAvatar = firstText(body, {"fromavatar"})});
    KivChatSounds::startIncomingRingtone();
    _context.notify();
}

void CallSession::_handleReply(const Json& body) {
    if (!_call.active() || _call.direction != kOutgoing) {
        return;
    }
    // Stored before anything else, since the join and the later signals need it; a reply without
    // an id keeps the known one.
    _call.callId = firstText({callIdOf(body), _call.callId});
    if (!resultIs(body, CallReply::accepted)) {
        _finish(firstText(body, {"reason"}, u"对方未接听"_s));
        return;
    }
    KivChatSounds::stopRinging();
    _change({.mode = KivCallMode::connecting, .reason = QString()});
    _joinAfterAcceptance();
}

void CallSession::_handleMediaSignal(const Json& /*body*/) {
    // A late signal must not take a running call back to connecting or cover the text of an ended
    // one.
    if (_call.mode != KivCallMode::ended && _call.mode != KivCallMode::calling) {
        _change({.mode = KivCallMode::connecting, .reason = u"正在连接音视频…"_s});
    }
}

void CallSession::_handleRemoteEnd(const Json& body) {
    _finish(callEndText(body));
}

void CallSession::_handleRemoteCancel(const Json& /*body*/) {
    _finish(u"对方已取消"_s);
}

void CallSession::_handleServerResponse(const Json& body) {
    const qint64 hangupType = hangupTypeOf(body);
    // Both 0 and 99 count as not hung up: a type of 99 alone leaves the call running, while 1 ends
    // it.
    const bool hungUp = hangupType != 0 && hangupType != kNotHungUp;
    if (hungUp || intValue(body["status"]) == kStatusOver || resultIs(body, CallReply::declined)) {
        _finish(firstText(body, {"reason"}, callEndText(body)));
    } else if (resultIs(body, CallReply::accepted) && _call.mode == KivCallMode::incoming) {
        _change({.mode = KivCallMode::connecting});
    }
}

void CallSession::handleSignalingLost(const QString& status) {
    if (!_call.active()) {
        return;
    }
    _call.reason = u"IM 正在重连，通话保持中…"_s;
    _record(u"signaling_disconnected"_s, {.result = u"error"_s, .message = status});
    // Repeated losses do not extend the wait: drops at 0 and 10 seconds still give up at 25.
    if (!_signalingTimer.isActive()) {
        _signalingTimer.start(kSignalingPatience, [this] { _giveUpSignaling(); });
    }
}

void CallSession::handleSignalingRestored() {
    if (_signalingTimer.isActive()) {
        _signalingTimer.stop();
        _call.reason.clear();
        _record(u"signaling_reconnected"_s, {.result = u"success"_s});
    }
}

void CallSession::_giveUpSignaling() {
    _record(u"signaling_reconnect_timeout"_s, {.result = u"error"_s});
    _finish(u"IM 重连超时，通话已结束"_s);
}

bool CallSession::_trySend(const ImPacket& packet) {
    try {
        _context.im().send(packet);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CallSession::_reply(CallReply result, const QString& reason) {
    _trySend(packets::callReply(_call.callId, result, reason));
}

void CallSession::_sendMediaSignalOnce() {
    if (_mediaSignalSent || !_call.active() || _call.callId.isEmpty() || _call.channelName.isEmpty()) {
        return;
    }
    const auto signal = _call.direction == kOutgoing ? packets::callOffer : packets::callAnswer;
    // Set only when the packet went out, so a later joined event tries again after a failed send.
    _mediaSignalSent = _trySend(signal(_call.callId, _call.channelName));
}

ImPacket CallSession::_farewell() const {
    return _call.callId.isEmpty() ? packets::callCancel() : packets::callEnd(_call.callId);
}

} // namespace quorvia
