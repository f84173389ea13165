/*
 * Declares the page for creating a task and the options that prefill it or tie it to a parent task
 * or a schedule; widgets and coroutines communicate through the ui::State members.
 */
#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "shared/components/kit/kit.h"

#include <QDateTime>

#include <optional>

namespace quorvia {

class ChatController;

struct TaskFormOptions {
    /// For a child task, which keeps its parent's audience.
    std::optional<qint64> parentTaskId;
    // Shown read-only in the form and sent unchanged with the task.
    std::optional<qint64> linkedScheduleId;
    QString initialTitle;
    std::optional<QDateTime> initialDueAt;
};

/// Publishes a new task. Pops with true once the server has it.
class TaskFormPage : public ui::Page {
public:
    TaskFormPage(CollaborationRepository repository, ChatController& controller, TaskFormOptions options);

private:
    [[nodiscard]] QWidget* _audience();
    [[nodiscard]] QWidget* _dueTime();
    [[nodiscard]] QString _currentUid() const;

    Task<> _loadMembers();
    Task<> _pickDueAt();
    Task<> _selectRecipients();
    Task<> _save();

    // Replaces an assignee who is no longer among the options.
    void sync() override;

    CollaborationRepository _repository;
    ChatController& _controller;
    // Declared before _title and _dueAt, whose initial values are read from it; members are
    // initialised in this order.
    TaskFormOptions _options;
    ui::TextField* _title;
    ui::TextField* _description;
    ui::State<QString> _assigneeUid;
    ui::State<TaskPriority> _priority{this, TaskPriority::normal};
    ui::State<std::optional<QDateTime>> _dueAt;
    ui::State<bool> _saving{this};
    ui::State<QList<CollaborationMember>> _members{this};
    ui::State<QList<CollaborationMember>> _friends{this};
    ui::State<TaskAudience> _audienceType{this, TaskAudience::everyone};
    // Uids of the chosen friends; required only for chosenFriends without a parent task.
    ui::State<QStringList> _recipients{this};
};

} // namespace quorvia
