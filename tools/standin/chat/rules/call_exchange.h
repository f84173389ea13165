#pragma once

#include "standin/chat/rules/messenger.h"
#include "standin/chat/socket/connections.h"
#include "standin/chat/state/chat_state.h"

#include <QJsonObject>
#include <QObject>

#include <map>
#include <optional>

namespace standin::chat {

enum class CallType { Audio = 1, Video = 2 };

enum class Hangup { Normal = 1, Declined = 2, Busy = 3, Offline = 8, Unanswered = 9, Cancelled = 10 };

enum class CallReply { Accepted = 1, Declined = 2, Failed = 3 };

struct PeerCall {
    Id id = 0;
    Actor caller;
    /// The session is that of the device that answered.
    Actor callee;
    CallType type = CallType::Audio;
    std::optional<qint64> answeredAt;
};

/// Routes the signals of one-to-one calls, and leaves a record in the conversation when a call is over.
class CallExchange {
public:
    CallExchange(ChatState& state, Connections& connections, Messenger& messenger)
        : _state(state), _connections(connections), _messenger(messenger) {}

    /// Rings the callee's devices and answers the call's id; 0 when the callee is busy or offline.
    Id invite(const Actor& caller, Id callee, CallType type);
    void reply(const Actor& callee, Id callId, CallReply result, const QString& reason = {});
    /// Hands an offer or an answer to the other party.
    void relay(Id uid, Id callId, Command command, const QJsonValue& description);
    void hangUp(Id uid, Id callId);
    /// Withdraws the call that the user is placing.
    void cancel(Id uid);
    /// Ends a call that still rings as not answered. The exchange does so by itself after a minute.
    void expire(Id callId);
    /// A device that connects without naming its call has lost it.
    void reconnected(const Actor& device, Id activeCallId);

    /// The call that the user is in, or null.
    const PeerCall* callOf(Id uid) const;

private:
    PeerCall* _find(Id uid, Id callId);
    void _tell(const Actor& party, Command command, const PeerCall& call, QJsonObject body);
    void _finish(PeerCall call, Hangup hangup);

    ChatState& _state;
    Connections& _connections;
    Messenger& _messenger;
    std::map<Id, PeerCall> _calls;
    QObject _timerOwner;
};

/// The payload of the message that a finished call leaves.
Draft callRecord(CallType type, Hangup hangup, qint64 seconds);

} // namespace standin::chat
