#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvia {

enum class TaskStatus : qint64 { notStarted = 0, inProgress = 1, done = 2, cancelled = 3 };
enum class TaskPriority : qint64 { low = 0, normal = 1, urgent = 2 };
/// `everyone` means those who had an account when the task was published.
enum class TaskAudience : qint64 { everyone = 1, chosenFriends = 2 };

[[nodiscard]] QString taskStatusLabel(TaskStatus code);

/// The fields that begin with `my` hold the signed-in user's own receipt and last report.
struct EnterpriseTask {
    qint64 id = 0;
    QString title;
    QString description;
    QString creatorUid;
    QString assigneeUid;
    QString assigneeNick;
    TaskPriority priority = TaskPriority::normal;
    TaskStatus status = TaskStatus::notStarted;
    qint64 progress = 0; ///< Percent.
    std::optional<QDateTime> dueAt;
    std::optional<qint64> linkedScheduleId;
    std::optional<QDateTime> myAcknowledgedAt;
    qint64 myProgress = 0;
    QString myReportText;
    std::optional<QDateTime> myReportedAt;
    TaskAudience audienceType = TaskAudience::chosenFriends;
    qint64 audienceCount = 0;
    qint64 acknowledgedCount = 0;
    qint64 reportCount = 0;

    [[nodiscard]] static EnterpriseTask fromJson(const Json& row);
};

/// One member's receipt of a task and last report on it.
struct EnterpriseTaskMemberFeedback {
    QString nick;
    qint64 progress = 0; ///< Percent.
    QString reportText;
    std::optional<QDateTime> acknowledgedAt;
    std::optional<QDateTime> reportedAt;

    [[nodiscard]] static EnterpriseTaskMemberFeedback fromJson(const Json& row);
};

struct EnterpriseTaskComment {
    QString authorUid;
    QString authorNick;
    QString content;
    QDateTime createTime;

    [[nodiscard]] static EnterpriseTaskComment fromJson(const Json& row);
};

} // namespace quorvia
