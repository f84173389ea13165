#pragma once

#include "standin/chat/state/groups.h"
#include "standin/chat/state/messages.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <set>
#include <vector>

namespace standin::chat {

/// What a user keeps about one friend.
struct Friendship {
    QString remark;
    std::set<Id> labels;
};

struct FriendRequest {
    Id id = 0;
    Id from = 0;
    Id to = 0;
    QString greeting;
    /// The name under which the sender will keep the new friend.
    QString remark;
    Decision status = Decision::Pending;
    qint64 time = 0;
};

struct Favorite {
    Id id = 0;
    int category = 1;
    /// The JSON text of the message, as the client sent it.
    QString content;
    QString text;
    Target source;
    /// Set for an account sticker.
    QString stickerId;
    qint64 time = 0;
};

struct Broadcast {
    Id id = 0;
    ContentType type = ContentType::Text;
    QString content;
    QList<Target> targets;
    qint64 time = 0;
};

/// Everything of the chat service that belongs to one user.
struct Mailbox {
    std::map<Target, Link> links;
    QHash<Id, Target> targetByLinkId;
    /// Raised by every change that shows in the conversation list.
    qint64 indexVersion = 1;
    std::map<Id, Friendship> friends;
    std::map<Id, QString> labels;
    QSet<Id> invisibleTo;
    /// What the back office shows to everyone who chats with this user.
    QString peerNotice;
    std::vector<Favorite> favorites;
    std::vector<Broadcast> broadcasts;
    qint64 lastSeenAt = 0;
};

struct SystemNotice {
    Id id = 0;
    QString title;
    QString content;
};

struct Report {
    Id reporter = 0;
    Target target;
    Id mid = 0;
    QString reason;
    QStringList images;
};

struct Curfew {
    bool active = false;
    QString start = "23:00";
    QString end = "06:00";
    QString notice = "当前为宵禁时间，暂不能群聊或添加好友";
};

} // namespace standin::chat
