/*
 * Carries a one-to-one call from invitation to its record in the conversation. An invitation that
 * gets through enters _calls and rings; an accepting reply sets answeredAt, which from then on
 * tells a running call from a ringing one. Hanging up, cancelling, declining and expiring end in
 * _finish, which removes the call and posts the record. Since invite turns away a party already in
 * a call, looking a call up by user is enough.
 */
#include "standin/chat/rules/call_exchange.h"

#include "standin/chat/state/wire.h"

#include <chrono>

namespace standin::chat {
namespace {

constexpr std::chrono::seconds kRingTime{60};
constexpr int kStatusOver = 4;

QJsonObject hangupBody(Hangup hangup) {
    return {{"hanguptype", int(hangup)}, {"status", kStatusOver}};
}

// Expects one of the two parties; any other uid would get the caller.
const Actor& otherParty(const PeerCall& call, Id uid) {
    return uid == call.caller.uid ? call.callee : call.caller;
}

} // namespace

Id CallExchange::invite(const Actor& caller, Id callee, CallType type) {
    PeerCall call{.id = _state.nextId(), .caller = caller, .callee = {.uid = callee}, .type = type};
    if (!_state.areFriends(callee, caller.uid)) {
        // This refusal posts no record, unlike busy and offline below.
        _tell(caller, Command::CallResponse, call, {{"status", kStatusOver}, {"reason", "对方不是你的好友"}});
        return 0;
    }
    const bool busy = callOf(callee) != nullptr || callOf(caller.uid) != nullptr;
    if (busy || !_connections.isOnline(callee)) {
        const Hangup hangup = busy ? Hangup::Busy : Hangup::Offline;
        _tell(caller, Command::CallResponse, call, hangupBody(hangup));
        // The call was never entered in _calls, so this only posts the record, with 0 seconds.
        _finish(call, hangup);
        return 0;
    }
    _calls[call.id] = call;
    const Account& person = _state.person(caller.uid);
    _tell(call.callee, Command::CallInvitation, call, {{"fromnick", person.nick}, {"fromavatar", person.avatar}});
    // Captures the id, not the call, which may be gone in a minute. The timer also fires for
    // answered calls, and expire ignores those.
    _state.world().later(kRingTime, _timerOwner, [this, id = call.id] { expire(id); });
    return call.id;
}

void CallExchange::reply(const Actor& callee, Id callId, CallReply result, const QString& reason) {
    PeerCall* call = _find(callee.uid, callId);
    // Only the callee can reply, and only until the call is answered, so a late second device
    // changes nothing.
    if (!call || call->callee.uid != callee.uid || call->answeredAt) {
        return;
    }
    _tell(call->caller, Command::CallReplied, *call, {{"result", int(result)}, {"reason", reason}});
    _connections.push(callee.uid, Command::CallEnded, {{"id", callId}, {"hanguptype", int(Hangup::Normal)}},
                      callee.session);
    if (result != CallReply::Accepted) {
        _finish(*call, Hangup::Declined);
        return;
    }
    // From here the callee names the device that answered, which reconnected compares by session.
    call->callee = callee;
    call->answeredAt = _state.now();
}

void CallExchange::relay(Id uid, Id callId, Command command, const QJsonValue& description) {
    if (const PeerCall* call = _find(uid, callId)) {
        _tell(otherParty(*call, uid), command, *call, {{"sdp", description}});
    }
}

void CallExchange::hangUp(Id uid, Id callId) {
    const PeerCall* call = _find(uid, callId);
    if (!call) {
        return;
    }
    // Before an answer, the caller's hanging up counts as cancelling and the callee's as
    // declining.
    const Hangup early = uid == call->caller.uid ? Hangup::Cancelled : Hangup::Declined;
    const Hangup hangup = call->answeredAt ? Hangup::Normal : early;
    // The other party is told first, because _finish erases the entry that call points to.
    _tell(otherParty(*call, uid), Command::CallEnded, *call, hangupBody(hangup));
    _finish(*call, hangup);
}

void CallExchange::cancel(Id uid) {
    const PeerCall* call = callOf(uid);
    if (call && call->caller.uid == uid) {
        _tell(call->callee, Command::CallCancelled, *call, hangupBody(Hangup::Cancelled));
        _finish(*call, Hangup::Cancelled);
    }
}

void CallExchange::expire(Id callId) {
    const auto found = _calls.find(callId);
    if (found == _calls.end() || found->second.answeredAt) {
        return;
    }
    const PeerCall& call = found->second;
    for (const Actor& party : {call.caller, call.callee}) {
        _tell(party, Command::CallEnded, call, hangupBody(Hangup::Unanswered));
    }
    _finish(call, Hangup::Unanswered);
}

void CallExchange::reconnected(const Actor& device, Id activeCallId) {
    const PeerCall* call = callOf(device.uid);
    if (!call || !call->answeredAt || call->id == activeCallId) {
        return;
    }
    const Actor& party = device.uid == call->caller.uid ? call->caller : call->callee;
    // Another device of the same user may connect without ending the call.
    if (party.session == device.session) {
        hangUp(device.uid, call->id);
    }
}

const PeerCall* CallExchange::callOf(Id uid) const {
    for (const auto& [id, call] : _calls) {
        if (call.caller.uid == uid || call.callee.uid == uid) {
            return &call;
        }
    }
    return nullptr;
}

PeerCall* CallExchange::_find(Id uid, Id callId) {
    const PeerCall* call = callOf(uid);
    return call && call->id == callId ? &_calls.at(callId) : nullptr;
}

void CallExchange::_tell(const Actor& party, Command command, const PeerCall& call, QJsonObject body) {
    // Set last, so these fields win over any of the same name in the body. The sender shown is the
    // caller, whichever party is told.
    body["id"] = call.id;
    body["fromuid"] = call.caller.uid;
    body["touid"] = call.callee.uid;
    body["type"] = int(call.type);
    _connections.pushToDevice(party, command, body);
}

// Takes a copy, because callers pass the very entry that the erase destroys.
void CallExchange::_finish(PeerCall call, Hangup hangup) {
    _calls.erase(call.id);
    // Milliseconds are cut to whole seconds: 61,900 gives 61. An unanswered call counts 0.
    const qint64 seconds = call.answeredAt ? (_state.now() - *call.answeredAt) / 1000 : 0;
    _messenger.post(call.caller.uid, toUser(call.callee.uid), callRecord(call.type, hangup, seconds));
}

Draft callRecord(CallType type, Hangup hangup, qint64 seconds) {
    const ContentType kind = type == CallType::Video ? ContentType::VideoCall : ContentType::VoiceCall;
    // The calltype field carries the content type's number, not that of CallType.
    return {.type = kind,
            .content = wire::text({{"calltype", int(kind)}, {"hanguptype", int(hangup)}, {"seconds", seconds}})};
}

} // namespace standin::chat
