#pragma once

#include "standin/chat/rules/messenger.h"
#include "standin/chat/socket/connections.h"
#include "standin/chat/state/chat_state.h"

namespace standin::chat {

/// Friendships and the requests that lead to them.
class FriendService {
public:
    FriendService(ChatState& state, Connections& connections, Messenger& messenger)
        : _state(state), _connections(connections), _messenger(messenger) {}

    /// Makes two users friends without telling either.
    void befriend(Id first, Id second);
    FriendRequest& request(Id from, Id to, const QString& greeting, const QString& remark = {});
    void accept(FriendRequest& request, const QString& remark = {});
    /// Ends the friendship on both sides. The other side keeps its history.
    void remove(const Actor& actor, Id other);

    Id addLabel(Id uid, const QString& name, const QList<Id>& friends = {});
    /// Refuses someone who is not the user's friend.
    Friendship& friendship(Id uid, Id other);

private:
    ChatState& _state;
    Connections& _connections;
    Messenger& _messenger;
};

} // namespace standin::chat
