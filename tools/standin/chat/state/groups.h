#pragma once

#include "standin/chat/state/messages.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace standin::chat {

enum class Role { Owner = 1, Member = 2, Manager = 3 };

enum class Mute { Timed = 1, None = 2, Permanent = 3 };

struct Member {
    Role role = Role::Member;
    Mute mute = Mute::None;
    int muteSeconds = 0;
    qint64 mutedAt = 0;
    std::optional<qint64> lastSentAt;

    bool manages() const { return role != Role::Member; }
    /// A timed mute ends by itself.
    Mute muteAt(qint64 now) const {
        return mute == Mute::Timed && now >= mutedAt + muteSeconds * 1000LL ? Mute::None : mute;
    }
};

struct GroupNotice {
    Id id = 0;
    QString content;
    bool top = false;
    qint64 time = 0;
};

struct Group {
    Id id = 0;
    /// The eight digits by which people find the group.
    QString number;
    QString name;
    QString avatar;
    QString intro;
    Id owner = 0;
    std::map<Id, Member> members;
    int capacity = 2000;
    std::optional<GroupNotice> notice;
    bool noticeRolls = false;
    bool membersMayInvite = true;
    bool joinNeedsReview = false;
    bool membersMayBefriend = true;
    bool showsMembers = true;
    bool allMuted = false;
    bool suspended = false;
    bool dissolved = false;
    int messageIntervalMs = 0;
    int stickerIntervalMs = 1000;
    Thread thread;

    bool has(Id uid) const { return members.contains(uid); }
};

/// The state of a friend request or of an application to join a group.
enum class Decision { Accepted = 1, Pending = 2, Declined = 3 };

enum class JoinSource { Own = 0, Invitation = 1, NumberSearch = 2, Card = 3 };

struct JoinApplication {
    Id id = 0;
    Id groupId = 0;
    /// Who applied, invited or shared the card.
    Id source = 0;
    JoinSource kind = JoinSource::Own;
    QList<Id> applicants;
    QString message;
    Decision status = Decision::Pending;
    qint64 time = 0;
};

/// Accounts that the back office registered together.
struct ImportBatch {
    Id id = 0;
    QString number;
    QList<Id> accounts;
};

} // namespace standin::chat
