#pragma once

#include "features/collaboration/domain/collaboration_models.h"
#include "features/collaboration/domain/enterprise_task.h"

#include <QList>
#include <QString>

#include <optional>

/// The task screens' rules, apart from their widgets.
namespace quorvia {

struct AssigneeOption {
    QString uid;
    QString label;
};

/// The user first, then the members; a member who is already listed renames that entry in place. No empty uid.
[[nodiscard]] QList<AssigneeOption> taskAssigneeOptions(const QString& currentUid, const QString& currentName,
                                                        const QList<CollaborationMember>& members);

/// The working values of the dialog that sets a task's overall status and progress. A control that is set from
/// them does not call back, so the listed progress stays as it is until the user moves the slider.
class TaskProgressDraft {
public:
    TaskProgressDraft(const EnterpriseTask& task, bool mayCancel);

    /// From 0 to 100; the status follows: done at 100, in progress above 0, else not started.
    void slide(double value);
    /// A cancellation without the right is ignored; done also fills the progress.
    void choose(std::optional<TaskStatus> status);

    [[nodiscard]] qint64 progress() const;
    [[nodiscard]] TaskStatus status() const { return _status; }
    [[nodiscard]] bool mayCancel() const { return _mayCancel; }
    /// A cancelled task's progress cannot be moved.
    [[nodiscard]] bool canSlide() const { return _canSlide; }

private:
    double _progress;
    TaskStatus _status;
    bool _mayCancel;
    bool _canSlide;
};

/// What the signed-in user may do with one task, and how its detail reads.
class TaskDetailModel {
public:
    struct Rights {
        bool canManage = false;
        bool canCreateTask = false;
    };

    TaskDetailModel(EnterpriseTask task, QString currentUid, const QString& currentName, Rights rights);

    [[nodiscard]] const EnterpriseTask& task() const { return _task; }
    /// Managers, the creator and the assignee.
    [[nodiscard]] bool canControl() const;
    /// The creator with the right to publish, for a task of chosen friends.
    [[nodiscard]] bool canShare() const;
    [[nodiscard]] bool canAddChildren() const { return _rights.canCreateTask; }

    [[nodiscard]] const EnterpriseTaskMemberFeedback& myFeedback() const { return _myFeedback; }
    void setMyFeedback(EnterpriseTaskMemberFeedback feedback) { _myFeedback = std::move(feedback); }

    /// "负责人 安然 · 进度 40%".
    [[nodiscard]] QString summaryLine() const;
    [[nodiscard]] QString audienceLine() const;
    /// "我的最近汇报：60% · 已完成初稿", or empty before a report.
    [[nodiscard]] QString myReportLine() const;
    [[nodiscard]] static QString feedbackLine(const EnterpriseTaskMemberFeedback& feedback);

private:
    EnterpriseTask _task;
    QString _currentUid;
    Rights _rights;
    EnterpriseTaskMemberFeedback _myFeedback;
};

/// The nick, or the uid when it has none.
[[nodiscard]] QString taskAssigneeName(const EnterpriseTask& task);

} // namespace quorvia
