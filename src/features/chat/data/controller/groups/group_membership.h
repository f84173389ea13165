#pragma once

#include "base/task.h"
#include "features/chat/data/controller/history/chat_navigator.h"
#include "features/chat/data/controller/incoming/incoming_messages.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvia {

/// The user's way into and out of groups, and what the server announces about them.
class GroupMembership : public ChatService {
public:
    struct Uses {
        ChatNavigator& navigator;
        IncomingMessages& incoming;
        MessageOperations& operations;
        GroupSettings& settings;
        HistoryLoader& history;
        HomeLoader& home;
    };

    GroupMembership(const ChatState& state, const Uses& uses) : ChatService(state), _uses(uses) {}

    /// Raised whenever some group's join applications change.
    [[nodiscard]] int joinApplicationRevision() const { return _joinApplicationRevision; }

    Task<KivChat> createGroup(QList<KivContact> contacts, QString name);
    Task<> leaveGroup(QString groupId);
    Task<> dissolveGroup(QString groupId);
    /// Removes every trace of a group that the user is no longer in.
    void retire(const QString& groupid);

    void handleSyncPacket(const Json& body);
    void applyActivation(const Json& body);

private:
    /// Membership events may overtake each other; one that is older than the last is refused.
    [[nodiscard]] bool _acceptEvent(const QString& groupid, const Json& body);
    [[nodiscard]] bool _applyMessageOperation(qint64 oper, const Json& body);
    void _loseMembership(const QString& groupid);
    void _applyChange(const QString& groupid, const Json& items);
    void _applySuspension(const QString& groupid, const Json& body);
    [[nodiscard]] Json _ownershipKeys(const QList<KivContact>& members) const;

    Uses _uses;
    QHash<QString, qint64> _eventTimes;
    int _joinApplicationRevision = 0;
};

} // namespace quorvia
