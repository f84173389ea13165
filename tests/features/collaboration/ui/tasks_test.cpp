#include "collaboration_fixture.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/tasks/task_center_page.h"
#include "features/collaboration/ui/tasks/task_detail_page.h"
#include "features/collaboration/ui/tasks/task_form_page.h"
#include "features/collaboration/ui/tasks/task_rules.h"
#include "standin/collaboration/tasks.h"

#include <QJsonArray>

namespace quorvia::testing {
namespace {

/// The task centre of a manager who publishes, and of a friend who receives.
class TaskScreens : public CollaborationTest {
protected:
    // Runs before each test body, so every page a test opens finds the guide flag set and a client
    // that has been started.
    TaskScreens() {
        // The guide was seen on this computer before.
        markCollaborationGuideSeen(CollaborationModule::task);
        app.start();
    }

    // Replaces any onChanged in the given options with one that counts, so a test can tell whether
    // the centre reported a change. The callback captures the fixture, which therefore has to
    // outlive the page.
    void openCentre(TaskCenterOptions options) {
        options.onChanged = [this] { ++changes; };
        ui.push(new TaskCenterPage(repository, *app.controller, std::move(options)));
    }

    [[nodiscard]] const standin::collaboration::TaskRecord& onlyTask() const {
        EXPECT_FALSE(collaboration.tasks.records.empty());
        return collaboration.tasks.records.begin()->second;
    }

    // Spells a day as the calendar labels it, with no leading zeros: 5 March 2026 becomes
    // 2026年3月5日.
    static QString dayName(const QDateTime& time) { return time.toString("yyyy年M月d日"); }

    // Counts the reports from centres opened with openCentre. Centres and details that a test
    // pushes itself do not add to it.
    int changes = 0;
};

// One session from publishing to deletion. Each stage works on what the earlier ones left behind,
// so the stages cannot be reordered or run alone.
TEST_F(TaskScreens, APublisherPublishesToChosenFriendsFiltersSharesFinishesAndDeletes) {
    openCentre({.canManage = true, .canCreateTask = true});
    EXPECT_TRUE(ui.sees("点击右下角发布第一项任务"));
    ui.shoot("collaboration/task_centre_empty");

    ui.click("发布任务");
    // The form is saved untouched first: the missing title is told and the form stays open for the
    // input that follows.
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("请输入任务标题"));
    ui.fill("任务标题", "季度客户回访");
    ui.fill("任务说明", "整理重点客户名单");
    // Choosing some of the users makes at least one recipient mandatory. With the title now filled
    // in, this is the check that stops the save.
    ui.click("部分用户");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("请选择至少一位接收好友"));
    choosePeople(ui, "选择接收好友", {"安然"});
    EXPECT_TRUE(ui.sees("已选择 1 位好友"));

    // Taken from the test's clock rather than the computer's, so the day clicked is the day after
    // the one the form takes for today.
    const QDateTime tomorrow = toLocalDateTime(clock.now()).addDays(1);
    ui.click("设置截止时间（可选）");
    ui.click(dayName(tomorrow));
    ui.click("确定");
    ui.click("30分");
    ui.click("确定");
    // Only the minutes are picked, so the hour has to be the one the picker started with. With the
    // clock at 09:12, the expected due time is 09:30 tomorrow.
    const QDateTime due(tomorrow.date(), QTime(tomorrow.time().hour(), 30));
    EXPECT_TRUE(ui.sees(collaborationDisplayTime(due)));
    ui.shoot("collaboration/task_form");

    server.script(collaborationPath("taskCreate")).reply(Reply::fail("服务器繁忙"));
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("服务器繁忙"));
    EXPECT_EQ(ui.textOf("任务标题"), "季度客户回访") << "a failed save keeps the input";
    ui.click("保存");
    EXPECT_TRUE(ui.sees("等待我确认"));
    // The refused save must not have been reported: two attempts, one change.
    EXPECT_EQ(changes, 1);
    const auto& published = onlyTask();
    EXPECT_EQ(published.audienceType, standin::collaboration::TaskRecord::ChosenFriends);
    EXPECT_EQ(published.audience.keys(), (QList<Id>{ann}));
    EXPECT_EQ(published.dueAt, due);
    ui.shoot("collaboration/task_centre");

    ui.click("搜索与筛选");
    // The keyword is typed with a space on either side and has to reach the server without them.
    ui.fill("搜索标题或任务说明", " 不存在 ");
    ui.click("应用");
    EXPECT_TRUE(ui.sees("暂无任务"));
    EXPECT_EQ(server.lastRequest(collaborationPath("taskList")).query["keyword"], "不存在");
    ui.click("搜索与筛选");
    ui.fill("搜索标题或任务说明", "回访");
    ui.select("任务状态", "待开始");
    ui.click("应用");
    EXPECT_TRUE(ui.sees("季度客户回访"));
    // The query carries the status as a number in text form, and the entry chosen above is sent as
    // 0.
    EXPECT_EQ(server.lastRequest(collaborationPath("taskList")).query["status"], "0");
    ui.click("搜索与筛选");
    ui.click("清空");
    // Clearing starts a new load, and until its request arrives the last one recorded is still the
    // filtered one. The keyword may be missing or empty, while the status checked afterwards has
    // to be missing.
    waitUntil([&] {
        return !server.lastRequest(collaborationPath("taskList")).query.contains("keyword") ||
               server.lastRequest(collaborationPath("taskList")).query["keyword"].isEmpty();
    });
    EXPECT_FALSE(server.lastRequest(collaborationPath("taskList")).query.contains("status"));

    ui.click("季度客户回访");
    // Adding from inside a detail creates a subtask. It takes its audience from the parent, so the
    // form shows a note in place of the choice.
    ui.click("添加");
    EXPECT_TRUE(ui.sees("子任务沿用父任务的发布对象"));
    EXPECT_FALSE(ui.has("发布对象"));
    ui.fill("任务标题", "整理客户名单");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("整理客户名单"));

    ui.click("生成关联日程");
    // The schedule's form starts with the task's title, so it can be saved as it is. The record it
    // creates has to point back to the task.
    EXPECT_EQ(ui.textOf("日程标题"), "季度客户回访");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("已生成关联日程"));
    ASSERT_EQ(collaboration.schedules.records.size(), 1U);
    EXPECT_EQ(collaboration.schedules.records.begin()->second.linkedTask, onlyTask().id);

    ui.click("分享给其他好友");
    ui.click("博文");
    ui.click("分享");
    EXPECT_TRUE(ui.seesMessage("任务已分享；重复选择的好友不会重复收到"));
    ui.shoot("collaboration/task_detail");

    ui.click("更新任务总进度");
    EXPECT_TRUE(ui.sees("完成进度 0%"));
    // Choosing the finished status moves the draft from 0% to 100% before anything is saved, and
    // the save then sends both values.
    ui.select("任务状态", "已完成");
    EXPECT_TRUE(ui.sees("完成进度 100%"));
    ui.click("保存");
    EXPECT_TRUE(ui.sees("已完成"));
    EXPECT_EQ(onlyTask().status, standin::collaboration::TaskRecord::Done);
    EXPECT_EQ(onlyTask().progress, 100);

    // The steps above reported changes that are not counted here, so the deletion is judged by the
    // difference from this value.
    const int before = changes;
    server.script(collaborationPath("taskDelete")).reply(Reply::fail("任务正在被编辑"));
    // The refusal leaves the task listed, so the same menu and confirmation can be gone through a
    // second time.
    ui.select("更多", "删除任务");
    ui.click("删除");
    EXPECT_TRUE(ui.seesMessage("任务正在被编辑"));
    EXPECT_EQ(changes, before) << "a failed delete changes nothing";
    ui.select("更多", "删除任务");
    ui.click("删除");
    EXPECT_TRUE(ui.sees("暂无任务"));
    EXPECT_EQ(changes, before + 1);
}

TEST_F(TaskScreens, ARecipientConfirmsReportsAndCommentsAndTheCreatorSeesIt) {
    // The signed-in user is creator and assignee, and the friend is only a recipient. That role is
    // what hides the overall progress and the feedback from the friend's detail below.
    await(repository.createTask(
        {.title = "发布准备", .assigneeUid = QString::number(me), .recipientUids = {QString::number(ann)}}));
    {
        // The recipient, in a window of their own.
        ChatDevice recipient{server, clock, ann};
        recipient.start();
        CollaborationRepository theirs(recipient.client.api);
        auto* page = new TaskCenterPage(theirs, *recipient.controller, {});
        ui.push(page);
        EXPECT_TRUE(ui.sees("等待我确认"));
        EXPECT_FALSE(ui.has("更多")) << "no delete for somebody else's task";
        EXPECT_FALSE(ui.has("发布任务"));
        ui.click("发布准备");
        EXPECT_FALSE(ui.has("更新任务总进度"));
        EXPECT_FALSE(ui.has("全员反馈"));
        EXPECT_FALSE(ui.isEnabled("上传"));
        EXPECT_FALSE(ui.isEnabled("添加"));
        // The feedback of all recipients is not merely hidden from a recipient: the page does not
        // ask the server for it.
        EXPECT_EQ(server.count(collaborationPath("taskFeedbackList")), 0);

        ui.click("收到");
        EXPECT_TRUE(ui.sees("我已确认收到"));
        EXPECT_FALSE(ui.has("收到"));

        ui.click("汇报进度");
        // Submitting without a description tells the user so and closes the dialog, which is why
        // it is opened again before the text is filled in.
        ui.click("提交汇报");
        EXPECT_TRUE(ui.seesMessage("请填写进度说明"));
        ui.click("汇报进度");
        ui.fill("进度说明", "已联系三家客户");
        ui.click("提交汇报");
        // The slider was left alone, so the report says 0%. It is the recipient's own entry and
        // stays apart from the task's overall progress in the header.
        EXPECT_TRUE(ui.sees("我的最近汇报：0% · 已联系三家客户"));
        EXPECT_TRUE(ui.sees("负责人 林晓 · 进度 0%")) << "the header keeps the listed values";

        ui.click("发送评论");
        EXPECT_TRUE(ui.seesMessage("请输入评论内容"));
        ui.fill("评论或沟通内容", "周三前给出名单");
        // One refused comment. The text has to stay in the field for the retry and is cleared only
        // once a comment has gone through.
        server.script(collaborationPath("taskCommentCreate")).reply(Reply::fail("评论服务繁忙"));
        ui.click("发送评论");
        EXPECT_TRUE(ui.seesMessage("评论服务繁忙"));
        EXPECT_EQ(ui.textOf("评论或沟通内容"), "周三前给出名单");
        ui.click("发送评论");
        EXPECT_TRUE(ui.sees("安然"));
        EXPECT_EQ(ui.textOf("评论或沟通内容"), "");
        ui.back();
        EXPECT_TRUE(ui.sees("我的汇报 0%")) << "the centre reloaded after the change";
        // Closes the recipient's centre while the device and repository it was opened with still
        // exist, since both end with this block.
        ui.back();
    }

    // Without the right to manage, the user still sees the feedback, because the task is their
    // own. The line counts one confirmation from one recipient, and one report.
    openCentre({.canManage = false, .canCreateTask = true});
    EXPECT_TRUE(ui.sees("已收到 1/1 · 已汇报 1"));
    ui.click("发布准备");
    EXPECT_TRUE(ui.sees("全员反馈"));
    // The feedback may lie below the visible part of the detail, so it is brought into view before
    // it is looked for and photographed.
    ui.scrollTo("进度 0% · 已联系三家客户");
    EXPECT_TRUE(ui.sees("进度 0% · 已联系三家客户"));
    ui.shoot("collaboration/task_feedback");
    EXPECT_TRUE(ui.sees("周三前给出名单"));
}

TEST_F(TaskScreens, OnlyTheCreatorOrAManagerMayCancelATask) {
    // The friend is the assignee but not the creator: enough to update the overall progress, not
    // enough to cancel the task.
    await(repository.createTask(
        {.title = "发布准备", .assigneeUid = QString::number(ann), .recipientUids = {QString::number(ann)}}));
    ChatDevice assignee{server, clock, ann};
    assignee.start();
    ui.push(new TaskCenterPage(CollaborationRepository(assignee.client.api), *assignee.controller, {}));
    ui.click("发布准备");
    ui.click("更新任务总进度");
    // Only opens the list of statuses, so that the entries can be checked for being enabled before
    // one is chosen.
    ui.click("任务状态");
    EXPECT_FALSE(ui.isEnabled("已取消"));
    EXPECT_TRUE(ui.isEnabled("进行中"));
    ui.click("进行中");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("进行中"));
    EXPECT_EQ(onlyTask().status, standin::collaboration::TaskRecord::InProgress);
    EXPECT_EQ(onlyTask().progress, 0) << "choosing a status leaves the progress alone";
}

TEST_F(TaskScreens, TheOverallProgressKeepsAnUnsteppedValueAndACancelStillClosesTheDetail) {
    await(repository.createTask(
        {.title = "合同归档", .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    // The value goes in through the repository because the dialog's slider moves in steps of 5 and
    // could not produce 37.
    await(repository.updateTask(onlyTask().id, TaskStatus::inProgress, 37));
    openCentre({.canManage = true});
    ui.click("合同归档");
    ui.click("更新任务总进度");
    EXPECT_TRUE(ui.sees("完成进度 37%"));
    // Cancelling the dialog closes the detail beneath it too, so the next thing on screen is the
    // centre with its filter button. It counts as one change although no value was altered.
    ui.click("取消");
    EXPECT_TRUE(ui.sees("搜索与筛选")) << "the detail closed";
    EXPECT_EQ(changes, 1) << "and told the centre that something changed";

    // The seeding above already used this path once, so the wait further down is for one request
    // more than the number counted now.
    const int updates = server.count(collaborationPath("taskUpdate"));
    ui.click("合同归档");
    ui.click("更新任务总进度");
    ui.click("保存");
    waitUntil([&] { return server.count(collaborationPath("taskUpdate")) == updates + 1; });
    EXPECT_EQ(onlyTask().progress, 37) << "a slider of steps of 5 leaves 37 alone until moved";
    EXPECT_EQ(onlyTask().status, standin::collaboration::TaskRecord::InProgress);
}

TEST_F(TaskScreens, TheDetailTellsItsOpenerWhetherAnythingChanged) {
    await(repository.createTask(
        {.title = "合同归档", .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    // Read back through the list, since the detail page is handed a complete task and the
    // attachment needs the id that the server gave it.
    const EnterpriseTask task = await(repository.tasks()).value(0);
    // Uploaded before any detail is open, so it cannot count as a change made on the page.
    await(repository.uploadTaskAttachment(task.id, fileWith("合同.pdf", "%PDF").file()));
    // Each call opens a fresh detail on the same task. The result arrives when the page closes and
    // says whether its opener has to reload.
    const auto open = [&] {
        return ui.push<bool>(new TaskDetailPage(repository, *app.controller, task, {.canManage = true}));
    };

    const auto viewed = open();
    ui.click("合同.pdf");
    // The file reaches the shell some time after the click. Leaving the page sooner would test a
    // visit in which no attachment was opened.
    waitUntil([&] { return shell.opened.size() == 1; });
    ui.back();
    EXPECT_EQ(await(viewed), false) << "opening an attachment changes nothing";

    const auto commented = open();
    ui.fill("评论或沟通内容", "原件已归档");
    ui.click("发送评论");
    // The comment has to be listed before the page is left, so that the result is taken after the
    // change went through.
    EXPECT_TRUE(ui.sees("原件已归档"));
    ui.back();
    EXPECT_EQ(await(commented), true);
}

TEST_F(TaskScreens, TheDetailTellsTheFirstOfItsListsFailuresAndLeavesNoneUnheard) {
    await(repository.createTask(
        {.title = "合同归档", .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    const EnterpriseTask task = await(repository.tasks()).value(0);
    // Two of the detail's lists fail. This one fails at once, while the other is held back until
    // its request has arrived, so the order of the failures does not depend on chance.
    server.script(collaborationPath("taskChildren")).reply(Reply::fail("子任务服务维护中"));
    standin::Script& comments =
        server.script(collaborationPath("taskComments")).reply(Reply::fail("评论服务维护中")).hold();
    ui.push(new TaskDetailPage(repository, *app.controller, task, {.canManage = true}));
    waitUntil([&] { return comments.waiting() == 1; });
    comments.release();
    EXPECT_TRUE(ui.seesMessage("子任务服务维护中"));
    // Gives the second failure time to arrive while the page is still there, so that one which
    // nobody handles would surface in this test.
    settle();
}

TEST_F(TaskScreens, ASharingWithNobodyTickedSendsNothingAndChangesNothing) {
    // The audience is a chosen friend rather than everyone, since a task for all users offers no
    // further sharing.
    await(repository.createTask(
        {.title = "发布准备", .assigneeUid = QString::number(me), .recipientUids = {QString::number(ann)}}));
    const EnterpriseTask task = await(repository.tasks()).value(0);
    const auto detail = ui.push<bool>(new TaskDetailPage(repository, *app.controller, task, {.canCreateTask = true}));
    ui.click("分享给其他好友");
    // Confirms the picker with nobody ticked. That has to end like a cancelled sharing: no
    // request, no message, and a detail that reports no change on closing.
    ui.click("分享");
    EXPECT_TRUE(ui.isEnabled("分享给其他好友")) << "the busy flag is cleared";
    EXPECT_EQ(server.count(collaborationPath("taskShare")), 0);
    EXPECT_EQ(ui.message(), "");
    ui.back();
    EXPECT_EQ(await(detail), false);
}

TEST_F(TaskScreens, AFullFirstPageIsListedToBothEnds) {
    // Pads the number to three digits, so that 1 gives 001 and 100 stays 100.
    const auto title = [](int index) { return "巡检记录 " + QString::number(index).rightJustified(3, '0'); };
    for (int index = 1; index <= 100; ++index) {
        await(repository.createTask(
            {.title = title(index), .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    }
    openCentre({.canManage = true});
    // Goes to the task created last and then to the first, so both ends of the list have to be
    // reachable. The first comes second because the click after the loop needs it on screen.
    for (const int index : {100, 1}) {
        ui.scrollTo(title(index));
        EXPECT_TRUE(ui.sees(title(index)));
    }
    ui.click(title(1));
    EXPECT_TRUE(ui.sees("任务详情"));
}

TEST_F(TaskScreens, AFailedListSaysWhyAndLoadsAgain) {
    await(repository.createTask(
        {.title = u"季度客户回访"_s, .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    // Fails every load until it is cancelled, so the error stays however often the page asks.
    standin::Script& outage =
        server.script(collaborationPath("taskList")).reply(Reply::fail("任务服务维护中")).always();
    openCentre({.canManage = true});
    EXPECT_TRUE(ui.sees(containing("任务服务维护中")));
    ui.shoot("collaboration/task_centre_failed");
    // The outage has to end before F5, or the reload would fail just like the first load.
    outage.cancel();
    ui.press(Qt::Key_F5);
    EXPECT_TRUE(ui.sees("季度客户回访"));
}

TEST_F(TaskScreens, AnOlderListReplyDoesNotReplaceTheFilteredOne) {
    for (const QString title : {"季度客户回访", "合同归档"}) {
        await(repository.createTask(
            {.title = title, .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    }
    // Holds the reply to the first, unfiltered load only. The filtered request is sent while that
    // one waits and is answered straight away, which makes the older reply the last to arrive.
    standin::Script& slow = server.script(collaborationPath("taskList")).hold();
    openCentre({.canManage = true});
    waitUntil([&] { return slow.waiting() == 1; });
    ui.click("搜索与筛选");
    ui.fill("搜索标题或任务说明", "回访");
    ui.click("应用");
    EXPECT_TRUE(ui.sees("季度客户回访"));
    // The older load asks for the members once its list has come, and ends with their reply.
    const qsizetype members = server.count(collaborationPath("memberList"));
    slow.release();
    waitUntil([&] { return server.count(collaborationPath("memberList")) > members; });
    // A round trip of the test's own gives the reply to the page's member request time to come in.
    // Checking for the absent title any sooner would prove nothing, as the old list might not have
    // been handled yet.
    await(repository.collaborationMembers());
    ui.settle();
    EXPECT_FALSE(ui.has("合同归档")) << "the unfiltered reply came last and was dropped";
}

TEST_F(TaskScreens, AFormForAScheduleStartsFilledAndSavesWithoutTheClearedDueTime) {
    const QDateTime due = toLocalDateTime(clock.now()).addDays(2);
    // The form closes with true after a save. It is given a schedule's id, a title and a due time,
    // as if opened from that schedule.
    const auto saved = ui.push<bool>(new TaskFormPage(
        repository, *app.controller, {.linkedScheduleId = 42, .initialTitle = "例会纪要整理", .initialDueAt = due}));
    EXPECT_TRUE(ui.sees("日程 #42"));
    EXPECT_TRUE(ui.sees(collaborationDisplayTime(due)));
    EXPECT_TRUE(ui.sees("发布对象")) << "a task for a schedule still asks for its audience";
    EXPECT_EQ(ui.textOf("负责人"), "林晓");
    // Removes the prefilled due time. The saved record must then hold an invalid time rather than
    // the one the form started with.
    ui.click("清除");
    EXPECT_TRUE(ui.sees("设置截止时间（可选）"));
    ui.click("保存");
    EXPECT_EQ(await(saved), true);
    const auto& task = onlyTask();
    EXPECT_EQ(task.title, "例会纪要整理");
    EXPECT_EQ(task.linkedSchedule, 42);
    EXPECT_FALSE(task.dueAt.isValid());
    // The test touched neither priority, audience nor assignee, so these are the form's own
    // defaults: priority 1, everyone, and the signed-in user.
    EXPECT_EQ(task.priority, 1);
    EXPECT_EQ(task.audienceType, standin::collaboration::TaskRecord::Everyone);
    EXPECT_EQ(task.assignee, me);
}

TEST_F(TaskScreens, AFailedOptionLoadLeavesTheUserAndNoFriendToChoose) {
    // The two lists go wrong in different ways: the members fail to load, which is told at once,
    // while the friends load as an empty list, which shows only when the user wants to choose one.
    server.script(collaborationPath("memberList")).reply(Reply::fail("成员服务繁忙"));
    server.script(collaborationPath("taskFriendList")).reply(Reply::ok(QJsonArray()));
    ui.push(new TaskFormPage(repository, *app.controller, {}));
    EXPECT_TRUE(ui.seesMessage("可选负责人加载失败：成员服务繁忙"));
    EXPECT_EQ(ui.textOf("负责人"), "林晓");
    ui.click("部分用户");
    ui.click("选择接收好友");
    EXPECT_TRUE(ui.seesMessage("当前没有可选择的有效好友"));
    // With nobody to offer, the message takes the place of the picker, which does not open.
    EXPECT_FALSE(ui.has("选择任务接收好友"));
}

TEST_F(TaskScreens, TheDetailUploadsAndOpensItsAttachments) {
    await(repository.createTask(
        {.title = "合同归档", .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
    openCentre({.canManage = true, .canCreateTask = true});
    ui.click("合同归档");
    EXPECT_TRUE(ui.sees("暂无附件"));
    // One byte above the limit. The file has to be lined up before the click, because the click is
    // what asks for it.
    ui.files().willChoose({fileWith("扫描件.zip", QByteArray(kCollaborationAttachmentLimit + 1, 'z')).path});
    ui.click("上传");
    EXPECT_TRUE(ui.seesMessage("附件不能超过20MB"));
    ui.files().willChoose({fileWith("合同.pdf", QByteArray(kCollaborationAttachmentLimit, 'p')).path});
    ui.click("上传");
    EXPECT_TRUE(ui.sees("20.0 MB · 点击打开查看")) << "a file of exactly the limit goes up";
    // Two files were chosen and one request was made, so the larger one was turned away before
    // anything was sent.
    EXPECT_EQ(server.count(collaborationPath("taskAttachmentUpload")), 1);
    ui.click("合同.pdf");
    waitUntil([&] { return shell.opened.size() == 1; });
    // Only the end is compared, because the opened path has something else in front of the
    // underscore and the attachment's name.
    EXPECT_TRUE(shell.opened.value(0).endsWith("_合同.pdf"));
    ui.back();
    EXPECT_TRUE(ui.sees("合同归档"));
}

// Progress and status pull each other along, but only when the user moves one of them. A draft
// nobody touched gives back exactly what the task held.
TEST(TaskRulesTest, TheProgressDialogMovesOnlyWithTheUser) {
    const EnterpriseTask task{.status = TaskStatus::inProgress, .progress = 37};
    struct Case {
        std::function<void(TaskProgressDraft&)> change;
        TaskStatus status;
        qint64 progress;
    };
    // Each case starts again from 37% in progress. Sliding to 95 keeps the status, while the two
    // ends change it: 0 means not started and 100 means done. The choice of cancelled is ignored,
    // as these drafts are made without the right to cancel.
    const std::vector<Case> cases{
        {[](TaskProgressDraft&) {}, TaskStatus::inProgress, 37},
        {[](TaskProgressDraft& draft) { draft.choose(TaskStatus::done); }, TaskStatus::done, 100},
        {[](TaskProgressDraft& draft) { draft.slide(95); }, TaskStatus::inProgress, 95},
        {[](TaskProgressDraft& draft) { draft.slide(0); }, TaskStatus::notStarted, 0},
        {[](TaskProgressDraft& draft) { draft.slide(100); }, TaskStatus::done, 100},
        {[](TaskProgressDraft& draft) { draft.choose(TaskStatus::cancelled); }, TaskStatus::inProgress, 37},
    };
    for (const Case& test : cases) {
        TaskProgressDraft draft(task, false);
        test.change(draft);
        EXPECT_EQ(draft.status(), test.status);
        EXPECT_EQ(draft.progress(), test.progress);
    }
    // With that right, an already cancelled task keeps its status when it is chosen again, and its
    // progress cannot be slid.
    TaskProgressDraft manager({.status = TaskStatus::cancelled, .progress = 20}, true);
    EXPECT_FALSE(manager.canSlide());
    manager.choose(TaskStatus::cancelled);
    EXPECT_EQ(manager.status(), TaskStatus::cancelled);
}

TEST(TaskRulesTest, AssigneeOptionsAndRoles) {
    // Three members give two options: the one with an empty uid is dropped, and the user, who is
    // also a member, is listed once instead of twice.
    const QList<CollaborationMember> members{
        {.uid = "7", .nick = "林晓", .collaborationNote = "销售"}, {.uid = "8", .nick = "安然"}, {.uid = ""}};
    const QList<AssigneeOption> options = taskAssigneeOptions("7", "我", members);
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].label, "林晓 · 销售") << "the user keeps the first place under the member's label";
    // An empty uid gives no option for the user either, so the list may be empty.
    EXPECT_EQ(taskAssigneeOptions("", "", {}).size(), 0);

    // The assignee has no nick, so the summary has to fall back on the uid and reads 负责人 8.
    const EnterpriseTask task{.creatorUid = "7",
                              .assigneeUid = "8",
                              .assigneeNick = "",
                              .audienceType = TaskAudience::everyone,
                              .audienceCount = 12};
    const TaskDetailModel creator(task, "7", "林晓", {.canCreateTask = true});
    EXPECT_TRUE(creator.canControl());
    EXPECT_FALSE(creator.canShare()) << "an all-users task cannot be shared further";
    EXPECT_EQ(creator.summaryLine(), "负责人 8 · 进度 0%");
    EXPECT_EQ(creator.audienceLine(), "发布对象：发布时的全平台用户快照（12人）");
    const TaskDetailModel stranger(task, "9", "陈默", {});
    EXPECT_FALSE(stranger.canControl());
    // The right to manage is enough by itself: the same uid without it had no control just above.
    EXPECT_TRUE(TaskDetailModel(task, "9", "", {.canManage = true}).canControl());
    // Feedback has stages: a confirmation time without a report reads as received but not yet
    // reported, and an empty feedback as not yet confirmed.
    EXPECT_EQ(TaskDetailModel::feedbackLine({.acknowledgedAt = QDateTime::currentDateTime()}), "已收到，尚未汇报");
    EXPECT_EQ(TaskDetailModel::feedbackLine({}), "尚未确认收到");
}

} // namespace
} // namespace quorvia::testing
