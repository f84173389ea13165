#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quorvia {

/// The signed-in user's counts and rights.
struct CollaborationDashboard {
    qint64 taskCount = 0;
    qint64 scheduleCount = 0;
    qint64 myApprovalCount = 0;
    qint64 reviewCount = 0;
    bool canManage = false;
    bool canCreateTask = false;
    bool canCreateMeeting = false;

    [[nodiscard]] static CollaborationDashboard fromJson(const Json& row);
};

/// Somebody who can be chosen as assignee, recipient, reviewer or participant.
struct CollaborationMember {
    QString uid;
    QString nick;
    QString collaborationNote; ///< The enterprise's note on the member's role.

    [[nodiscard]] static CollaborationMember fromJson(const Json& row);

    /// The nick, followed by the note if there is one.
    [[nodiscard]] QString displayName() const;
};

struct CollaborationNotice {
    qint64 id = 0;
    QString title;
    QString content;
    bool isRead = false;
    QDateTime createTime;

    [[nodiscard]] static CollaborationNotice fromJson(const Json& row);
};

struct CollaborationAttachment {
    qint64 id = 0;
    QString fileName;
    qint64 fileSize = 0; ///< In bytes; 0 when unknown.

    [[nodiscard]] static CollaborationAttachment fromJson(const Json& row);
};

/// The hits of a search, as the rows that the server sent.
struct CollaborationSearchResults {
    QList<Json> tasks;
    QList<Json> schedules;
    QList<Json> approvals;
    QList<Json> meetings;

    [[nodiscard]] static CollaborationSearchResults fromJson(const Json& reply);
};

} // namespace quorvia
