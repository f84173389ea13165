#pragma once

#include "standin/chat/rules/messenger.h"
#include "standin/chat/socket/connections.h"
#include "standin/chat/state/chat_state.h"

namespace standin::chat {

/// Changes groups and tells their members. Whether the actor has the right is the caller's question.
class GroupService {
public:
    GroupService(ChatState& state, Connections& connections, Messenger& messenger)
        : _state(state), _connections(connections), _messenger(messenger) {}

    /// A group with its owner and members, without a message. An empty name is made from the members' names.
    Group& create(Id owner, const QList<Id>& members, const QString& name);
    /// Adds those who are not members yet, and answers them.
    QList<Id> add(Group& group, const QList<Id>& uids);
    /// As `add`, with a line in the group about who brought them in.
    void invite(Group& group, Id inviter, const QList<Id>& uids);
    void kick(Group& group, Id actor, const QList<Id>& uids);
    /// An owner's place goes to a manager, else to a member; the last one out dissolves the group.
    void leave(Group& group, Id uid);
    void dissolve(Group& group);

    void setRole(Group& group, Id uid, Role role);
    void muteMember(Group& group, Id actor, Id uid, Mute mute, int seconds = 0);
    void muteAll(Group& group, bool muted);
    void suspend(Group& group, bool suspended);

    JoinApplication& apply(Group& group, JoinApplication application);
    void decide(JoinApplication& application, bool approved);

    /// Tells the members that the group's settings changed.
    void announceChange(const Group& group);
    /// Writes a system line such as "updatename" into the group; `subject` is whom or what it is about.
    void note(const Group& group, Id actor, const QString& key, const QString& subject = {});

private:
    enum class Event {
        Dissolved = 1,
        Left = 5,
        Removed = 6,
        Joined = 7,
        Changed = 21,
        Suspension = 27,
        Applications = 31
    };

    void _remove(Group& group, Id uid, Event event, Id actor);
    void _tell(const Group& group, Id uid, Event event, Id actor = 0);
    void _tellMembers(const Group& group, Event event);
    void _tellManagers(const Group& group, Event event);
    void _tellMute(const Group& group, QJsonObject body);

    ChatState& _state;
    Connections& _connections;
    Messenger& _messenger;
};

/// The system line that `GroupService::note` writes.
Draft groupNote(const QString& actorNick, const QString& key, const QString& subject);

} // namespace standin::chat
