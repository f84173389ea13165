#pragma once

#include "base/form.h"
#include "base/ordered.h"
#include "features/collaboration/domain/enterprise_approval.h"
#include "features/collaboration/domain/enterprise_schedule.h"
#include "features/collaboration/domain/enterprise_task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// What the screens ask of the collaboration service, and the fields in which it travels.
namespace quorvia {

struct TaskFilter {
    std::optional<TaskStatus> status;
    QString keyword;
    QString assigneeUid;
    bool overdue = false;

    [[nodiscard]] Form toForm() const;
};

struct TaskDraft {
    QString title;
    QString description;
    QString assigneeUid;
    TaskPriority priority = TaskPriority::normal;
    std::optional<QDateTime> dueAt;
    /// A child task has its parent's audience, so `audienceType` and `recipientUids` are not sent for it.
    std::optional<qint64> parentTaskId;
    std::optional<qint64> linkedScheduleId;
    TaskAudience audienceType = TaskAudience::chosenFriends;
    QStringList recipientUids;

    [[nodiscard]] Form toForm() const;
};

struct ScheduleFilter {
    bool includePast = false;
    std::optional<QDateTime> rangeStart;
    std::optional<QDateTime> rangeEnd;

    [[nodiscard]] Form toForm() const;
};

struct ScheduleDraft {
    QString title;
    QString description;
    QDateTime startAt;
    QDateTime endAt;
    bool allDay = false;
    qint64 reminderMinutes = 0;
    OrderedSet<QString> participantUids;
    ScheduleRepeat recurrenceType = ScheduleRepeat::none;
    std::optional<QDateTime> recurrenceUntil;
    std::optional<qint64> linkedTaskId;

    [[nodiscard]] Form toForm() const;
};

struct ApprovalFilter {
    QString keyword;
    ApprovalListMode listMode = ApprovalListMode::mine;

    [[nodiscard]] Form toForm() const;
};

struct ApprovalDraft {
    ApprovalType type = ApprovalType::leave;
    QString reason;
    std::optional<QDateTime> startAt;
    std::optional<QDateTime> endAt;
    std::optional<double> amount;
    QStringList reviewerUids; ///< In the order of the review steps.
    OrderedSet<QString> ccUids;

    [[nodiscard]] Form toForm() const;
};

struct ApprovalReview {
    bool approve = false;
    QString note;

    [[nodiscard]] Form toForm() const;
};

struct MeetingDraft {
    QString title;
    QString description;
    QDateTime startAt;
    QDateTime endAt;
    qint64 reminderMinutes = 0;
    OrderedSet<QString> participantUids;
    std::optional<qint64> linkedTaskId;

    [[nodiscard]] Form toForm() const;
};

/// A local file to attach. Its size is the caller's to check.
struct AttachmentFile {
    QString path;
    QString name;
};

} // namespace quorvia
