#pragma once

#include "standin/collaboration/office.h"
#include "standin/router.h"

#include <QJsonArray>
#include <QMap>

#include <map>

namespace standin::collaboration {

struct TaskFeedback {
    QDateTime acknowledgedAt;
    QDateTime reportedAt;
    int progress = 0;
    QString report;
};

struct TaskComment {
    Id author = 0;
    QString content;
    QDateTime createdAt;
};

struct TaskRecord {
    enum Status { NotStarted, InProgress, Done, Cancelled };
    enum Audience { Everyone = 1, ChosenFriends };

    Id id = 0;
    Id parent = 0;
    Id creator = 0;
    Id assignee = 0;
    Id linkedSchedule = 0;
    QString title;
    QString description;
    int priority = 1;
    int status = NotStarted;
    int progress = 0;
    int audienceType = ChosenFriends;
    QDateTime dueAt;
    QDateTime createdAt;
    /// Those to whom it was published or shared.
    QMap<Id, TaskFeedback> audience;
    QList<TaskComment> comments;

    [[nodiscard]] bool isOpen() const { return status < Done; }
};

/// A task is seen by its creator, its assignee, its audience and the managers.
class Tasks {
public:
    Tasks(const Router::Scope& api, Office& office);

    std::map<Id, TaskRecord> records;

    /// Without child tasks.
    [[nodiscard]] qsizetype openCount(const Account& user) const;
    [[nodiscard]] QJsonArray search(const Account& user, const QString& keyword) const;

private:
    [[nodiscard]] Reply _list(const Call& call) const;
    Reply _create(const Call& call);
    Reply _update(const Call& call);
    Reply _delete(const Call& call);
    Reply _share(const Call& call);
    Reply _children(const Call& call);
    Reply _comments(const Call& call);
    Reply _comment(const Call& call);
    Reply _feedbackList(const Call& call);
    Reply _acknowledge(const Call& call);
    Reply _report(const Call& call);

    [[nodiscard]] bool _owns(const Account& user, const TaskRecord& task) const;
    [[nodiscard]] bool _sees(const Account& user, const TaskRecord& task) const;
    /// The task that a parameter names, if the caller may see it.
    TaskRecord& _named(const Call& call, const QString& name = "id");
    /// The caller's own feedback, which confirms the receipt if that is still due.
    TaskFeedback& _received(const Call& call);
    [[nodiscard]] QList<Id> _audienceOfNew(const Call& call, TaskRecord& task);
    void _remove(Id id);

    /// The newest first.
    [[nodiscard]] QJsonArray _rows(const Account& user, const std::function<bool(const TaskRecord&)>& wanted) const;
    [[nodiscard]] QJsonObject _row(const TaskRecord& task, Id viewer) const;
    [[nodiscard]] QJsonObject _feedbackRow(Id uid, const TaskFeedback& feedback) const;

    Office& _office;
};

} // namespace standin::collaboration
