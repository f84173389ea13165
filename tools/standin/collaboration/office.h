#pragma once

#include "standin/call.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace standin {

class Chat;
class Media;
class Server;

namespace collaboration {

struct Notice {
    Id id = 0;
    Id recipient = 0;
    QString title;
    QString content;
    QDateTime createdAt;
    bool read = false;
};

/// What tasks, schedules, approvals and meetings share: people and their rights, notices and attachments.
/// A privileged account is a manager of its enterprise.
class Office {
public:
    explicit Office(Server& server);

    /// Those who may publish tasks without being managers.
    QSet<Id> taskPublishers;
    /// The enterprise's notes on its members' roles.
    QHash<Id, QString> notes;
    /// The oldest first.
    QList<Notice> notices;

    [[nodiscard]] QDateTime now() const { return _world.now(); }
    [[nodiscard]] Id nextId() { return _world.nextId(); }
    /// Empty when the account is gone.
    [[nodiscard]] QString nick(Id uid) const;

    /// Whether the user is a manager of the other's enterprise.
    [[nodiscard]] bool manages(const Account& user, Id other) const;
    [[nodiscard]] bool canCreateTask(const Account& user) const;
    [[nodiscard]] static bool canCreateMeeting(const Account& user) { return user.privileged && user.meetingEnabled; }

    /// Everybody in the user's enterprise, the user included.
    [[nodiscard]] QList<Id> colleaguesOf(const Account& user) const;
    [[nodiscard]] QList<Id> friendsOf(Id uid) const;
    [[nodiscard]] Reply memberList(const QList<Id>& uids) const;
    /// The people that a parameter names, each once. Anybody but the caller must be among the allowed.
    [[nodiscard]] static QList<Id> chosen(const Call& call, const QString& name, const QList<Id>& allowed);

    /// The actor gets no notice of their own deed, which follows their name in the text.
    void notify(const Account& actor, const QList<Id>& recipients, const QString& title, const QString& deed);

    /// Adds the call's file to a task, an application or a meeting.
    Reply attach(Id record, const Call& call);
    [[nodiscard]] Reply attachmentList(Id record) const;
    void removeAttachments(Id record);

private:
    World& _world;
    Chat& _chat;
    Media& _media;
    QHash<Id, QList<Id>> _attachments;
};

} // namespace collaboration
} // namespace standin
