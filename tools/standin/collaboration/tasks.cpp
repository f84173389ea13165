/*
 * Keeps the tasks in one map by id and answers the endpoints for listing, editing, sharing,
 * commenting and reporting on them. A handler that works on an existing task gets it from _named,
 * which refuses what the caller may not see, and then adds its own stricter check where one is
 * needed. The audience of a task is both the list of its recipients and the store of their
 * feedback, so whoever adds to it must not overwrite an entry. Lists, counts and searches go
 * through _rows, which applies the same rule of sight.
 */
#include "standin/collaboration/tasks.h"

#include "standin/collaboration/wire.h"

#include <algorithm>

namespace standin::collaboration {

Tasks::Tasks(const Router::Scope& api, Office& office) : _office(office) {
    api.get("/collaboration/taskList.tio_x", this, &Tasks::_list);
    api.post("/collaboration/taskCreate.tio_x", this, &Tasks::_create);
    api.post("/collaboration/taskUpdate.tio_x", this, &Tasks::_update);
    api.post("/collaboration/taskDelete.tio_x", this, &Tasks::_delete);
    api.post("/collaboration/taskShare.tio_x", this, &Tasks::_share);
    api.get("/collaboration/taskChildren.tio_x", this, &Tasks::_children);
    api.get("/collaboration/taskComments.tio_x", this, &Tasks::_comments);
    api.post("/collaboration/taskCommentCreate.tio_x", this, &Tasks::_comment);
    api.get("/collaboration/taskFeedbackList.tio_x", this, &Tasks::_feedbackList);
    api.post("/collaboration/taskAcknowledge.tio_x", this, &Tasks::_acknowledge);
    api.post("/collaboration/taskProgressReport.tio_x", this, &Tasks::_report);
    // Attachments are kept by record id alone, so both attachment routes look the task up through
    // _named first, which checks the caller's right to see it.
    api.get("/collaboration/taskAttachments.tio_x",
            [this](const Call& call) { return _office.attachmentList(_named(call).id); });
    api.post("/collaboration/taskAttachmentUpload.tio_x",
             [this](const Call& call) { return _office.attach(_named(call).id, call); });
}

qsizetype Tasks::openCount(const Account& user) const {
    return _rows(user, [](const TaskRecord& task) { return task.parent == 0 && task.isOpen(); }).size();
}

// Finds child tasks and closed ones too, which openCount leaves out.
QJsonArray Tasks::search(const Account& user, const QString& keyword) const {
    return _rows(user, [&](const TaskRecord& task) { return mentions({task.title, task.description}, keyword); });
}

Reply Tasks::_list(const Call& call) const {
    const auto wanted = [&](const TaskRecord& task) {
        // An invalid date sorts before valid ones, so without the check a task with no due date
        // would count as overdue.
        const bool overdue = task.isOpen() && task.dueAt.isValid() && task.dueAt < _office.now();
        // The task's own value is the fallback, so a filter that is not given compares equal and
        // lets the task through.
        return task.parent == 0 && call.numberOr("status", task.status) == task.status &&
               call.numberOr("assigneeUid", task.assignee) == task.assignee &&
               (overdue || call.numberOr("overdue") == 0) &&
               mentions({task.title, task.description}, call.textOr("keyword"));
    };
    return pageOf(call, _rows(call.user(), wanted));
}

Reply Tasks::_create(const Call& call) {
    const Account& user = call.user();
    require(_office.canCreateTask(user), "当前账号没有发布任务的权限");
    // The first person chosen becomes the assignee, or the creator if the list is empty. Any
    // colleague may be the assignee, whereas a chosen audience is limited to friends.
    TaskRecord task{
        .id = _office.nextId(),
        .creator = user.id,
        .assignee = Office::chosen(call, "assigneeUid", _office.colleaguesOf(user)).value(0, user.id),
        .linkedSchedule = call.numberOr("linkedScheduleId"),
        .title = call.text("title"),
        .description = call.textOr("description"),
        .priority = numberWithin(call, "priority", 0, 2),
        .dueAt = optionalTimeOf(call, "dueAt"),
        .createdAt = _office.now(),
    };
    // The call also fills in the parent and the audience type of the task, so it has to come
    // before the task is stored. Each recipient starts with empty feedback.
    for (const Id uid : _audienceOfNew(call, task)) {
        task.audience.insert(uid, {});
    }
    _office.notify(user, task.audience.keys(), "新任务", "发布了任务「" + task.title + "」");
    // Stored only after the audience is settled, so a refused request leaves no half-made task
    // behind.
    records[task.id] = task;
    return Reply::ok(QJsonObject{{"id", task.id}});
}

QList<Id> Tasks::_audienceOfNew(const Call& call, TaskRecord& task) {
    if (call.has("parentTaskId")) {
        // Whoever may publish tasks and sees the parent can add a child to it. The child copies
        // the recipients as they are now, without their feedback; sharing the parent later does
        // not extend the child's audience.
        const TaskRecord& parent = _named(call, "parentTaskId");
        task.parent = parent.id;
        task.audienceType = parent.audienceType;
        return parent.audience.keys();
    }
    task.audienceType = numberWithin(call, "audienceType", TaskRecord::Everyone, TaskRecord::ChosenFriends);
    // The colleagues include the caller, so the creator of such a task is part of its audience and
    // counts in its totals.
    if (task.audienceType == TaskRecord::Everyone) {
        return _office.colleaguesOf(call.user());
    }
    require(call.has("recipientUids"), "请至少选择一位好友");
    return Office::chosen(call, "recipientUids", _office.friendsOf(call.userId()));
}

Reply Tasks::_update(const Call& call) {
    TaskRecord& task = _named(call);
    const int status = numberWithin(call, "status", TaskRecord::NotStarted, TaskRecord::Cancelled);
    // An assignee may set any status but the cancelled one: 2 is accepted from them, 3 only from
    // the creator or a manager.
    const bool mayAsAssignee = task.assignee == call.userId() && status != TaskRecord::Cancelled;
    require(_owns(call.user(), task) || mayAsAssignee, "无权修改该任务");
    // Read before the status is assigned, so a progress outside 0 to 100 leaves the task as it
    // was.
    task.progress = numberWithin(call, "progress", 0, 100);
    task.status = status;
    return Reply::ok();
}

Reply Tasks::_delete(const Call& call) {
    const TaskRecord& task = _named(call);
    require(_owns(call.user(), task), "只有创建人或管理员可以删除任务");
    // Passes the id by value, since the record that the reference points to is erased on the way.
    _remove(task.id);
    return Reply::ok();
}

// Removes the whole tree below the task, deepest first: with 6 under 5 and 7 under 6, removing 5
// erases 7, 6 and then 5. It comes to an end because a parent is set only at creation, to a task
// that already exists, so there are no cycles.
void Tasks::_remove(Id id) {
    // The children are collected first, because the recursion erases from the map that the loop
    // walks through.
    QList<Id> children;
    for (const auto& [childId, child] : records) {
        if (child.parent == id) {
            children.append(childId);
        }
    }
    for (const Id child : children) {
        _remove(child);
    }
    _office.removeAttachments(id);
    records.erase(id);
}

Reply Tasks::_share(const Call& call) {
    TaskRecord& task = _named(call);
    // Stricter than _owns: a manager who did not create the task can't share it, and a creator who
    // has lost the right to publish can't either.
    require(task.creator == call.userId() && _office.canCreateTask(call.user()), "只有创建人可以分享任务");
    require(task.audienceType != TaskRecord::Everyone, "该任务已发布给全部用户");
    require(call.has("recipientUids"), "请至少选择一位好友");
    QList<Id> added = Office::chosen(call, "recipientUids", _office.friendsOf(call.userId()));
    // Inserting a present recipient again would replace their feedback with an empty one and send
    // them another notice.
    added.removeIf([&](Id uid) { return task.audience.contains(uid); });
    for (const Id uid : std::as_const(added)) {
        task.audience.insert(uid, {});
    }
    _office.notify(call.user(), added, "任务分享", "向你分享了任务「" + task.title + "」");
    return Reply::ok();
}

Reply Tasks::_children(const Call& call) {
    const Id parent = _named(call).id;
    QJsonArray rows;
    // Goes by ascending id, the reverse of the order in _rows.
    for (const auto& [id, task] : records) {
        if (task.parent == parent) {
            rows.append(_row(task, call.userId()));
        }
    }
    return Reply::ok(rows);
}

Reply Tasks::_comments(const Call& call) {
    QJsonArray rows;
    // The const view keeps the loop from detaching the list and copying it.
    for (const TaskComment& comment : std::as_const(_named(call).comments)) {
        rows.append(QJsonObject{
            {"author_uid", comment.author},
            {"author_nick", _office.nick(comment.author)},
            {"content", comment.content},
            {"create_time", timeJson(comment.createdAt)},
        });
    }
    return Reply::ok(rows);
}

Reply Tasks::_comment(const Call& call) {
    TaskRecord& task = _named(call);
    task.comments.append({.author = call.userId(), .content = call.text("content"), .createdAt = _office.now()});
    // Only the creator is told; when they comment on their own task, nobody is, as the actor gets
    // no notice.
    _office.notify(call.user(), {task.creator}, "任务评论", "评论了任务「" + task.title + "」");
    return Reply::ok();
}

Reply Tasks::_feedbackList(const Call& call) {
    const TaskRecord& task = _named(call);
    // The creator, the managers and the assignee see the feedback of the whole audience, including
    // those who have not responded yet; a recipient sees only their own row.
    const bool seesAll = _owns(call.user(), task) || task.assignee == call.userId();
    QJsonArray rows;
    for (auto member = task.audience.begin(); member != task.audience.end(); ++member) {
        if (seesAll || member.key() == call.userId()) {
            rows.append(_feedbackRow(member.key(), member.value()));
        }
    }
    return Reply::ok(rows);
}

Reply Tasks::_acknowledge(const Call& call) {
    return Reply::ok(_feedbackRow(call.userId(), _received(call)));
}

Reply Tasks::_report(const Call& call) {
    // Both parameters are read before _received, which may set the receipt, so a request with a
    // bad value confirms nothing.
    const int progress = numberWithin(call, "progress", 0, 100);
    const QString report = call.text("reportText");
    TaskFeedback& feedback = _received(call);
    // A new report replaces the last one, as no earlier reports are kept. The progress of the task
    // itself changes only through _update.
    feedback.progress = progress;
    feedback.report = report;
    feedback.reportedAt = _office.now();
    const TaskRecord& task = _named(call);
    _office.notify(call.user(), {task.creator}, "进度汇报", "汇报了任务「" + task.title + "」的进度");
    return Reply::ok(_feedbackRow(call.userId(), feedback));
}

bool Tasks::_owns(const Account& user, const TaskRecord& task) const {
    return task.creator == user.id || _office.manages(user, task.creator);
}

bool Tasks::_sees(const Account& user, const TaskRecord& task) const {
    return _owns(user, task) || task.assignee == user.id || task.audience.contains(user.id);
}

TaskRecord& Tasks::_named(const Call& call, const QString& name) {
    const auto found = records.find(call.number(name));
    // Gives the same message for a missing task and a hidden one. The reference that follows stays
    // valid while other tasks are added, until this one is erased.
    require(found != records.end() && _sees(call.user(), found->second), "任务不存在或无权查看");
    return found->second;
}

TaskFeedback& Tasks::_received(const Call& call) {
    TaskFeedback& feedback = _named(call).audience[call.userId()];
    // Only the first receipt sets the time; later acknowledgements and reports keep it.
    if (!feedback.acknowledgedAt.isValid()) {
        feedback.acknowledgedAt = _office.now();
    }
    return feedback;
}

QJsonArray Tasks::_rows(const Account& user, const std::function<bool(const TaskRecord&)>& wanted) const {
    QJsonArray rows;
    for (const auto& [id, task] : records) {
        if (_sees(user, task) && wanted(task)) {
            // The map goes by ascending id, so prepending puts the highest id, the latest task, on
            // top.
            rows.prepend(_row(task, user.id));
        }
    }
    return rows;
}

QJsonObject Tasks::_row(const TaskRecord& task, Id viewer) const {
    // For a viewer outside the audience this gives empty feedback without adding them to it.
    const TaskFeedback mine = task.audience.value(viewer);
    const auto countWith = [&](QDateTime TaskFeedback::* time) -> qint64 {
        // Projects each recipient's feedback onto the given time and counts the valid ones, so a
        // time that was never set means not acknowledged or not reported.
        return std::ranges::count_if(task.audience, &QDateTime::isValid, time);
    };
    return {
        {"id", task.id},
        {"title", task.title},
        {"description", task.description},
        {"creator_uid", task.creator},
        {"assignee_uid", task.assignee},
        {"assignee_nick", _office.nick(task.assignee)},
        {"priority", task.priority},
        {"status", task.status},
        {"progress", task.progress},
        {"due_at", timeJson(task.dueAt)},
        {"create_time", timeJson(task.createdAt)},
        {"linked_schedule_id", idJson(task.linkedSchedule)},
        {"my_acknowledged_at", timeJson(mine.acknowledgedAt)},
        {"my_progress", mine.progress},
        {"my_report_text", mine.report},
        {"my_reported_at", timeJson(mine.reportedAt)},
        {"audience_type", task.audienceType},
        {"audience_count", task.audience.size()},
        {"acknowledged_count", countWith(&TaskFeedback::acknowledgedAt)},
        {"report_count", countWith(&TaskFeedback::reportedAt)},
    };
}

// Shared by the feedback list, the acknowledgement and the report, so that all three answer with
// the same fields.
QJsonObject Tasks::_feedbackRow(Id uid, const TaskFeedback& feedback) const {
    return {
        {"uid", uid},
        {"nick", _office.nick(uid)},
        {"progress", feedback.progress},
        {"report_text", feedback.report},
        {"acknowledged_at", timeJson(feedback.acknowledgedAt)},
        {"reported_at", timeJson(feedback.reportedAt)},
    };
}

} // namespace standin::collaboration
