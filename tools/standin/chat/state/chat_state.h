#pragma once

#include "standin/call.h"
#include "standin/chat/state/groups.h"
#include "standin/chat/state/messages.h"
#include "standin/chat/state/people.h"
#include "standin/world.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <map>

namespace standin::chat {

/// The records of the chat service. References to users' and groups' records stay valid. Whatever is looked up for a
/// user who may not have it throws a `Refusal` with the text that the service gives.
class ChatState {
public:
    explicit ChatState(World& world) : _world(world) {}

    World& world() const { return _world; }
    qint64 now() const { return _world.nowMs(); }
    Id nextId() { return _world.nextId(); }

    /// A placeholder when the account is gone, since its messages remain.
    const Account& person(Id uid) const;
    const Account& requirePerson(Id uid) const { return _world.account(uid); }
    Mailbox& mailbox(Id uid) { return _mailboxes[uid]; }
    bool areFriends(Id uid, Id other) { return mailbox(uid).friends.contains(other); }
    /// With a key, only those who match it.
    QList<Id> friendsOf(Id uid, const QString& key = {});
    /// Whether the key occurs in the person's name, their id or the viewer's remark on them.
    bool matches(Id viewer, Id uid, const QString& key);
    /// The group's name, or the name under which the viewer knows the person.
    QString nameFor(Id viewer, Target target);
    QString nicksOf(const QList<Id>& uids) const;

    Group* findGroup(Id groupId);
    Group& group(Id groupId);
    Group& joinedGroup(Id uid, Id groupId);
    Group& managedGroup(Id uid, Id groupId);
    Group& ownedGroup(Id uid, Id groupId);
    QList<Group*> groupsOf(Id uid);

    /// Made on first use, unlisted.
    Link& link(Id uid, Target target);
    Link& linkById(Id uid, Id linkId);
    /// The links of everyone in the conversation.
    QList<Link*> linksOf(Id uid, Target target);
    void dropLink(Id uid, Target target);
    Thread& thread(Id uid, Target target);

    /// Pinned conversations first, then the most recent.
    QList<const Link*> conversationList(Id uid);
    /// Notes that the user's conversation list has changed.
    void touch(Id uid) { ++mailbox(uid).indexVersion; }
    QString indexVersion(Id uid);

    std::map<Id, Group> groups;
    std::map<Id, FriendRequest> friendRequests;
    std::map<Id, JoinApplication> joinApplications;
    QList<ImportBatch> importBatches;
    /// By group and request id.
    QHash<std::pair<Id, QString>, QJsonObject> importResults;
    QList<SystemNotice> notices;
    QList<Report> reports;
    Curfew curfew;
    /// Whether a one-to-one message names the other person only as its recipient ("touid"), as some servers do.
    bool namesRecipientOnly = false;
    /// Whether a text sent again under a sender's client id is stored and delivered as a new message, as a server
    /// that does not drop repeats would. Otherwise the repeat is answered with the first copy.
    bool keepsRepeats = false;

private:
    World& _world;
    std::map<Id, Mailbox> _mailboxes;
    std::map<std::pair<Id, Id>, Thread> _pairThreads;
};

} // namespace standin::chat
