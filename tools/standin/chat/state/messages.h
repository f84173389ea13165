#pragma once

#include "standin/world.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <compare>
#include <map>
#include <optional>
#include <vector>

namespace standin::chat {

/// A conversation as one user names it: by the other person, or by the group.
struct Target {
    bool isGroup = false;
    Id id = 0;

    auto operator<=>(const Target&) const = default;
};

inline Target toUser(Id uid) {
    return {.isGroup = false, .id = uid};
}
inline Target toGroup(Id groupId) {
    return {.isGroup = true, .id = groupId};
}

enum class ContentType {
    Text = 1,
    File = 3,
    Voice = 4,
    Video = 5,
    Image = 6,
    Card = 9,
    VideoCall = 10,
    VoiceCall = 11,
    HiddenPayload = 13,
};

/// What a sender hands in.
struct Draft {
    ContentType type = ContentType::Text;
    /// Plain text, or the JSON text of a media, card or call payload.
    QString content;
    QString clientId;
    /// Further keys of the message on the wire: mentions, a quote, the sticker flag.
    QJsonObject extra;
    /// A line from the server about the sender, rather than from the sender.
    bool system = false;
    /// Milliseconds since the epoch; now when absent.
    std::optional<qint64> time;
};

struct Message {
    Id mid = 0;
    Id sender = 0;
    ContentType type = ContentType::Text;
    QString content;
    QString clientId;
    QJsonObject extra;
    bool system = false;
    qint64 time = 0;
    bool recalled = false;
    QSet<Id> deletedFor;
};

enum class OperationKind { DeleteForSelf = 1, Recall = 9, Edit = 30 };

/// A change to a sent message, kept so that a client that was away can catch up.
struct Operation {
    OperationKind kind = OperationKind::Recall;
    Id mid = 0;
    Id actor = 0;
    QString content;
};

/// The messages that two people, or the members of a group, share.
struct Thread {
    std::map<Id, Message> messages;
    /// The operation at index i has the revision i + 1.
    std::vector<Operation> operations;
    /// Raised when clients must throw away what they have stored.
    int epoch = 1;
    QHash<std::pair<Id, QString>, Id> midBySenderAndClientId;
    /// How often the server took in each sender's client id, a repeat answered with its first copy included.
    QHash<std::pair<Id, QString>, int> handInsBySenderAndClientId;

    Id lastMid() const { return messages.empty() ? 0 : messages.rbegin()->first; }
};

/// One user's view of a thread: an entry of their conversation list.
struct Link {
    /// The negated group id for a group. The two sides of a one-to-one conversation have different ids.
    Id id = 0;
    Id owner = 0;
    Target target;
    Thread* thread = nullptr;
    bool listed = false;
    bool pinned = false;
    bool muted = false;
    /// Messages up to this one were cleared by the owner.
    Id clearedUpTo = 0;
    Id readUpTo = 0;
    int unread = 0;
    qint64 activeAt = 0;

    bool shows(const Message& message) const {
        return message.mid > clearedUpTo && !message.deletedFor.contains(owner);
    }
};

} // namespace standin::chat
