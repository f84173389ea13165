#pragma once

#include "standin/chat/socket/connections.h"
#include "standin/chat/state/chat_state.h"

namespace standin::chat {

/// The codes of a refused message. A tip is advice rather than an error, and has a packet of its own.
constexpr int kNotAFriend = 20003;
constexpr int kRefused = 20004;
constexpr int kSendTip = 20005;

/// Stores messages and changes to them, and tells everyone concerned but the device that asked for a change.
class Messenger {
public:
    Messenger(ChatState& state, Connections& connections) : _state(state), _connections(connections) {}

    /// Refuses a message that the sender may not send there now.
    void checkMaySend(Id sender, Target target);
    bool maySend(Id sender, Target target);
    /// Delivers a message if the sender may send it. A client id seen before is echoed again, not delivered twice,
    /// unless the state keeps repeats.
    const Message& send(Id sender, Target target, Draft draft);
    /// Delivers a message without asking whether the sender may.
    const Message& post(Id sender, Target target, Draft draft);

    void recall(const Actor& actor, Target target, Id mid);
    void edit(const Actor& actor, Target target, Id mid, const QString& text);
    void deleteForSelf(const Actor& actor, Target target, const QList<Id>& mids);
    void clear(const Actor& actor, Target target);
    void markRead(Link& link);

    /// Puts the conversation into the user's list.
    Link& activate(Id uid, Target target);
    /// The message, if the owner of `link` can see it.
    static Message& shownMessage(const Link& link, Id mid);

private:
    void _checkFrequency(Member& member, const Group& group);
    void _push(const Link& link, const Message& message);
    void _announce(const Actor& actor, Target target, const Operation& operation);

    ChatState& _state;
    Connections& _connections;
};

} // namespace standin::chat
