#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "features/collaboration/ui/tasks/task_rules.h"
#include "shared/components/kit/kit.h"

#include <QSet>

#include <functional>

namespace quorvia {

class ChatController;

struct TaskDetailOptions {
    bool canManage = false;
    bool canCreateTask = false;
    /// The task centre's dialog for the overall progress of this task; ends when it has closed.
    std::function<Task<>()> onProgress;
};

/// One task as the centre listed it, with its children, attachments, comments and, for those who control it, every
/// member's feedback. Pops with whether anything changed.
class TaskDetailPage : public ui::Page {
public:
    TaskDetailPage(CollaborationRepository repository, ChatController& controller, EnterpriseTask task,
                   TaskDetailOptions options);

    [[nodiscard]] const TaskDetailModel& model() const { return _model(); }

    void back() override;

private:
    struct Lists {
        QList<EnterpriseTask> children;
        QList<EnterpriseTaskComment> comments;
        QList<CollaborationAttachment> attachments;
        QList<EnterpriseTaskMemberFeedback> feedback;
    };

    [[nodiscard]] QWidget* _ownCard();
    [[nodiscard]] QWidget* _children();
    [[nodiscard]] QWidget* _attachments();
    [[nodiscard]] QWidget* _comments();
    [[nodiscard]] QWidget* _feedbackHeader();
    [[nodiscard]] ui::ListRows _feedbackRows();
    [[nodiscard]] QWidget* _emptyLine(const QString& text, std::function<bool(const Lists&)> isEmpty);

    Task<> _load();
    Task<Lists> _fetch();
    Task<> _acknowledge();
    Task<> _reportProgress();
    Task<> _sendComment();
    Task<> _uploadAttachment();
    Task<> _createChild();
    Task<> _createLinkedSchedule();
    Task<> _shareTask();
    Task<> _updateOverallProgress();

    CollaborationRepository _repository;
    ChatController& _controller;
    TaskDetailOptions _options;
    ui::State<TaskDetailModel> _model;
    ListLoader<Lists> _lists{this};
    ui::State<bool> _busy{this};
    ui::State<QSet<qint64>> _opening{this};
    bool _changed = false;
    ui::TextField* _comment;
};

} // namespace quorvia
