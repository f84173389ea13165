/*
 * Holds the decisions behind the task screens without touching a widget: who can be assigned, how
 * status and progress move together, what a user may do with a task, and how its lines read.
 * TaskProgressDraft keeps a dialog's unsaved values, while TaskDetailModel answers from its own
 * copy of the task and the user's feedback.
 */
#include "features/collaboration/ui/tasks/task_rules.h"

#include <cmath>

namespace quorvia {

QList<AssigneeOption> taskAssigneeOptions(const QString& currentUid, const QString& currentName,
                                          const QList<CollaborationMember>& members) {
    // With user 7 "An" and members 7 "Bo" and 9 "Cy", the result is 7 "Bo", 9 "Cy". If a uid comes
    // twice, the later name wins.
    QList<AssigneeOption> options{{currentUid, currentName}};
    for (const CollaborationMember& member : members) {
        const auto known = std::ranges::find(options, member.uid, &AssigneeOption::uid);
        if (known != options.end()) {
            known->label = member.displayName();
        } else {
            options.append({member.uid, member.displayName()});
        }
    }
    // Runs last, so it drops both the user's entry without a session and members without a uid.
    options.removeIf([](const AssigneeOption& option) { return option.uid.isEmpty(); });
    return options;
}

TaskProgressDraft::TaskProgressDraft(const EnterpriseTask& task, bool mayCancel)
    : _progress(double(task.progress)),
      _status(task.status),
      _mayCancel(mayCancel),
      _canSlide(task.status != TaskStatus::cancelled) {}

void TaskProgressDraft::slide(double value) {
    _progress = value;
    // Overrides whatever choose() set, cancelled included, so callers must consult canSlide()
    // first.
    _status = value >= 100 ? TaskStatus::done : value > 0 ? TaskStatus::inProgress : TaskStatus::notStarted;
}

void TaskProgressDraft::choose(std::optional<TaskStatus> status) {
    if (!status || (*status == TaskStatus::cancelled && !_mayCancel)) {
        return;
    }
    _status = *status;
    // Other choices keep the progress: at 40, done makes it 100, and going back to in progress
    // leaves 100.
    if (_status == TaskStatus::done) {
        _progress = 100;
    }
}

qint64 TaskProgressDraft::progress() const {
    // Rounds halves away from zero: 62.5 becomes 63.
    return std::llround(_progress);
}

// The feedback is filled from _task, since the parameter has been moved from; _task must therefore
// stay declared before _myFeedback.
TaskDetailModel::TaskDetailModel(EnterpriseTask task, QString currentUid, const QString& currentName, Rights rights)
    : _task(std::move(task)),
      _currentUid(std::move(currentUid)),
      _rights(rights),
      _myFeedback{.nick = currentName,
                  .progress = _task.myProgress,
                  .reportText = _task.myReportText,
                  .acknowledgedAt = _task.myAcknowledgedAt,
                  .reportedAt = _task.myReportedAt} {}

bool TaskDetailModel::canControl() const {
    return _rights.canManage || _task.creatorUid == _currentUid || _task.assigneeUid == _currentUid;
}

bool TaskDetailModel::canShare() const {
    // All three must hold, so canManage does not let a manager share another's task.
    return _rights.canCreateTask && _task.creatorUid == _currentUid && _task.audienceType != TaskAudience::everyone;
}

QString TaskDetailModel::summaryLine() const {
    return u"负责人 "_s + taskAssigneeName(_task) + u" · 进度 "_s + QString::number(_task.progress) + u'%';
}

QString TaskDetailModel::audienceLine() const {
    const QString count = QString::number(_task.audienceCount);
    return _task.audienceType == TaskAudience::everyone ? u"发布对象：发布时的全平台用户快照（"_s + count + u"人）"_s
                                                        : u"发布对象：部分用户（"_s + count + u"人）"_s;
}

QString TaskDetailModel::myReportLine() const {
    // The report time decides, not the progress, so a report of 0% still gives a line.
    if (!_myFeedback.reportedAt) {
        return {};
    }
    return u"我的最近汇报："_s + QString::number(_myFeedback.progress) + u"% · "_s + _myFeedback.reportText;
}

QString TaskDetailModel::feedbackLine(const EnterpriseTaskMemberFeedback& feedback) {
    // Tested first, so a report is shown even without an acknowledgement.
    if (feedback.reportedAt) {
        return u"进度 "_s + QString::number(feedback.progress) + u"% · "_s + feedback.reportText;
    }
    return feedback.acknowledgedAt ? u"已收到，尚未汇报"_s : u"尚未确认收到"_s;
}

QString taskAssigneeName(const EnterpriseTask& task) {
    return task.assigneeNick.isEmpty() ? task.assigneeUid : task.assigneeNick;
}

} // namespace quorvia
