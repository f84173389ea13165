#include "base/date_time.h"
#include "features/collaboration/data/collaboration_repository.h"
#include "standin/chat/chat.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "standin/collaboration/collaboration.h"
#include "standin/collaboration/seed.h"
#include "support/core/test_client.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using standin::Account;
using standin::Reply;

/// A manager with two friends, and a colleague who is nobody's friend.
class CollaborationRepositoryTest : public ::testing::Test {
protected:
    // Befriends the manager with a new user and returns that user's account, which as() needs for
    // signing in.
    Account& addFriend(const QString& nick) {
        return server.world().account(server.family<standin::Chat>().addFriend(manager.id, nick));
    }

    // The repository is given the shared api and no user of its own, so the sign-in has to come
    // first. Call as() again for each change of person instead of keeping repositories for several
    // users.
    CollaborationRepository as(const Account& user) {
        client.signIn(user);
        return CollaborationRepository(client.api);
    }

    // Counts from the fake clock, so inDays(0) is exactly now. Once the clock has moved, the same
    // argument gives another date.
    QDateTime inDays(int days) const { return toLocalDateTime(clock.now()).addDays(days); }

    // Every call writes to the same path, so an upload has to finish before the next file is made.
    // The file closes when the function returns, which puts its content on disk for the caller.
    // The name differs from the path on purpose of the check that uploads carry the given name.
    static AttachmentFile fileWith(const QByteArray& content) {
        QFile file(testPath("upload.tmp"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return {.path = file.fileName(), .name = "清单.txt"};
    }

    template <class T>
    static QString refusal(const Task<T>& task) {
        // A task that succeeds has no exception to give, so this helper also demands that the call
        // fails.
        return QString::fromUtf8(awaitFailure<ApiException>(task).what());
    }

    template <class T>
    static T only(const Task<QList<T>>& task) {
        const QList<T> records = await(task);
        EXPECT_EQ(records.size(), 1);
        // value(0) yields a default record for an empty list, so a wrong count is reported as a
        // failed check and not as a crash.
        return records.value(0);
    }

    // Finds the new id by reading the manager's list, so it suits a test that has no other task
    // yet. The client is left signed in as the manager.
    qint64 publishTask() {
        await(as(manager).createTask({.title = "发布准备", .dueAt = inDays(1), .recipientUids = {ann.uid()}}));
        return await(as(manager).tasks()).value(0).id;
    }

    FakeClock clock;
    TestServer server;
    Account& manager = server.world().addAccount({.nick = "林晓", .privileged = true});
    // addFriend() uses the server and the manager's id, so both must be declared above the
    // friends.
    Account& ann = addFriend("安然");
    Account& bo = addFriend("博文");
    Account& outsider = server.world().addAccount("陈默");
    TestClient client{server, manager};
};

TEST_F(CollaborationRepositoryTest, ATaskIsPublishedSharedFinishedAndDeleted) {
    EXPECT_EQ(await(as(manager).taskFriends()).size(), 2);
    // Two friends against four members: the member list also holds the manager and the outsider.
    EXPECT_EQ(await(as(manager).collaborationMembers()).size(), 4);
    EXPECT_FALSE(await(as(ann).dashboard()).canCreateTask);
    EXPECT_EQ(refusal(as(ann).createTask({.title = "越权"})), "当前账号没有发布任务的权限");
    EXPECT_EQ(refusal(as(manager).createTask({.title = "a", .recipientUids = {outsider.uid()}})),
              "所选成员不在可选范围内");

    const qint64 id = publishTask();
    // The subtask does not add to ann's dashboard, which still counts 1 below.
    await(as(manager).createTask({.title = "回归", .assigneeUid = ann.uid(), .parentTaskId = id}));
    EXPECT_EQ(only(as(ann).taskChildren(id)).assigneeNick, "安然");
    EXPECT_EQ(await(as(ann).dashboard()).taskCount, 1);
    EXPECT_EQ(refusal(as(bo).taskComments(id)), "任务不存在或无权查看");
    // Before this bo may not even read the comments; sharing lets him find the task but, as seen
    // further down, neither change nor delete it.
    await(as(manager).shareTask(id, {bo.uid()}));
    EXPECT_EQ(only(as(bo).tasks({.keyword = "发布"})).dueAt, inDays(1));

    EXPECT_TRUE(await(as(bo).tasks({.overdue = true})).isEmpty());
    // The task was due after one day, so moving on by two makes it overdue. The due date has to be
    // compared before this step, because inDays() moves with the clock.
    clock.setNow(clock.now() + 48h);
    EXPECT_EQ(only(as(bo).tasks({.overdue = true})).id, id);
    EXPECT_EQ(refusal(as(bo).updateTask(id, TaskStatus::done, 100)), "无权修改该任务");
    // Progress is kept as given: a finished task stays at 37 and is not raised to 100.
    await(as(manager).updateTask(id, TaskStatus::done, 37));
    EXPECT_EQ(only(as(bo).tasks({.status = TaskStatus::done})).progress, 37);
    EXPECT_EQ(await(as(bo).dashboard()).taskCount, 0);

    EXPECT_EQ(refusal(as(bo).deleteTask(id)), "只有创建人或管理员可以删除任务");
    await(as(manager).deleteTask(id));
    // The subtask is gone as well, though just its parent was deleted.
    EXPECT_TRUE(server.family<standin::Collaboration>().tasks.records.empty());
}

TEST_F(CollaborationRepositoryTest, ARecipientsFeedbackReachesTheCreator) {
    const qint64 id = publishTask();
    const EnterpriseTaskMemberFeedback receipt = await(as(ann).acknowledgeTask(id));
    // The clock stands still, so the receipt's time can be compared for equality. Acknowledging is
    // not reporting: the report time stays empty.
    EXPECT_EQ(receipt.acknowledgedAt, inDays(0));
    EXPECT_FALSE(receipt.reportedAt);
    EXPECT_EQ(await(as(ann).reportTaskProgress(id, 40, " 过半 ")).progress, 40);
    await(as(ann).createTaskComment(id, " 需要支援 "));

    EXPECT_EQ(only(as(ann).tasks()).myReportText, "过半");
    const EnterpriseTask task = only(as(manager).tasks());
    EXPECT_EQ(task.acknowledgedCount, 1);
    EXPECT_EQ(task.reportCount, 1);
    // This field speaks of the user who asks. The manager has not acknowledged anything, though
    // the count beside it is 1.
    EXPECT_FALSE(task.myAcknowledgedAt);
    EXPECT_EQ(only(as(manager).taskFeedback(id)).nick, "安然");
    EXPECT_EQ(only(as(manager).taskComments(id)).content, "需要支援");
}

TEST_F(CollaborationRepositoryTest, AScheduleIsListedWhileItRepeats) {
    EXPECT_EQ(await(as(manager).scheduleFriends()).size(), 2);
    // Begun a week ago and repeated weekly, it falls on days -7, 0, 7 and 14. A range from day 14
    // still finds it, and one from day 15 does not.
    ScheduleDraft draft{.title = "周会",
                        .startAt = inDays(-7),
                        .endAt = inDays(-7).addSecs(3600),
                        .participantUids = {ann.uid()},
                        .recurrenceType = ScheduleRepeat::weekly,
                        .recurrenceUntil = inDays(14)};
    await(as(manager).createSchedule(draft));
    const EnterpriseSchedule schedule = only(as(ann).schedules({.rangeStart = inDays(14), .rangeEnd = inDays(40)}));
    EXPECT_EQ(schedule.creatorNick, "林晓");
    EXPECT_EQ(schedule.recurrenceUntil, inDays(14));
    EXPECT_EQ(await(as(ann).dashboard()).scheduleCount, 1);
    EXPECT_TRUE(await(as(ann).schedules({.rangeStart = inDays(15)})).isEmpty());
    EXPECT_EQ(refusal(as(ann).cancelSchedule(schedule.id)), "只有创建人或管理员可以修改日程");

    draft.participantUids = {bo.uid()};
    draft.recurrenceType = ScheduleRepeat::none;
    // The update replaces the participants and ends the repetition. What remains is one event a
    // week in the past, which bo's plain list leaves out and includePast brings back.
    await(as(manager).updateSchedule(schedule.id, draft));
    EXPECT_EQ(await(as(manager).scheduleMemberUids(schedule.id)).toList(), QStringList{bo.uid()});
    EXPECT_TRUE(await(as(bo).schedules({})).isEmpty());
    await(as(manager).cancelSchedule(schedule.id));
    EXPECT_TRUE(only(as(bo).schedules({.includePast = true})).isCancelled());
}

TEST_F(CollaborationRepositoryTest, ReviewersDecideInTurn) {
    // The order of the reviewers is the order of their turns: bo, then the manager, then the
    // outsider.
    const ApprovalDraft draft{.type = ApprovalType::reimbursement,
                              .reason = "差旅",
                              .amount = 120.5,
                              .reviewerUids = {bo.uid(), manager.uid(), outsider.uid()}};
    await(as(ann).createApproval(draft));
    // An application nobody has decided on can be deleted by its applicant; the same call is
    // refused at the end, when it is finished. Deleting this one leaves a single application for
    // the lookup below.
    await(as(ann).deleteApproval(only(as(ann).approvals({})).id));
    await(as(ann).createApproval(draft));
    const qint64 id = only(as(bo).approvals({.listMode = ApprovalListMode::awaitingMyReview})).id;
    await(as(ann).uploadApprovalAttachment(id, fileWith("车票")));
    // Two Chinese characters take three bytes each in UTF-8, so the size is 6 and not 2.
    EXPECT_EQ(only(as(bo).approvalAttachments(id)).fileSize, 6);
    EXPECT_EQ(await(as(ann).dashboard()).myApprovalCount, 1);

    EXPECT_EQ(refusal(as(manager).reviewApproval(id, {.approve = true})), "当前步骤不由你审批");
    await(as(bo).reviewApproval(id, {.approve = true}));
    EXPECT_EQ(await(as(manager).dashboard()).reviewCount, 1);
    // One rejection finishes the application at step 2, so the third reviewer is skipped and never
    // asked.
    await(as(manager).reviewApproval(id, {.approve = false, .note = "缺发票"}));

    const EnterpriseApproval finished =
        only(as(ann).approvals({.keyword = "差", .listMode = ApprovalListMode::finished}));
    EXPECT_EQ(finished.status, ApprovalStatus::rejected);
    EXPECT_EQ(finished.reviewNote, "缺发票");
    EXPECT_EQ(finished.amount, 120.5);
    EXPECT_EQ(finished.currentStep, 2);
    QStringList steps;
    for (const EnterpriseApprovalStep& step : await(as(ann).approvalSteps(id))) {
        steps.append(step.reviewerNick + approvalStepStatusLabel(step.status));
    }
    EXPECT_EQ(steps.join(' '), "博文已通过 林晓已驳回 陈默已跳过");
    EXPECT_EQ(refusal(as(ann).deleteApproval(id)), "申请已办结");
}

TEST_F(CollaborationRepositoryTest, OnlyTheOrganizerChangesAMeeting) {
    // No task 9 exists here; the link is stored and returned as a plain number.
    const MeetingDraft draft{
        .title = "评审", .startAt = inDays(1), .endAt = inDays(2), .participantUids = {ann.uid()}, .linkedTaskId = 9};
    EXPECT_EQ(refusal(as(ann).createMeeting(draft)), "当前账号没有发起会议的权限");
    await(as(manager).createMeeting(draft));
    // An invited user is not an organizer, so the meeting is missing from this list and shows up
    // under the invited ones.
    EXPECT_TRUE(await(as(ann).meetings(MeetingListMode::organized)).isEmpty());
    const qint64 id = only(as(manager).meetings(MeetingListMode::organized)).id;
    EXPECT_EQ(refusal(as(ann).uploadMeetingAttachment(id, fileWith("议程"))), "只有会议发起人可以执行此操作");

    await(as(manager).uploadMeetingAttachment(id, fileWith("议程")));
    await(as(manager).updateMeetingMinutes(id, " 通过 "));
    // Cancelling comes last, to show that the minutes and the attachment remain readable
    // afterwards.
    await(as(manager).cancelMeeting(id));
    const EnterpriseMeeting meeting = only(as(ann).meetings(MeetingListMode::invited));
    EXPECT_EQ(meeting.meetingNumber.size(), 6);
    EXPECT_EQ(meeting.minutesContent, "通过");
    EXPECT_EQ(meeting.linkedTaskId, 9);
    EXPECT_EQ(meeting.status, MeetingStatus::cancelled);
    EXPECT_EQ(only(as(ann).meetingAttachments(id)).fileName, "清单.txt");
}

TEST_F(CollaborationRepositoryTest, AnAttachmentComesBackUntilItsTaskIsDeleted) {
    const qint64 id = publishTask();
    EXPECT_EQ(refusal(as(ann).uploadTaskAttachment(id, fileWith(""))), "上传文件为空");
    // The line ending checks that the bytes come back untouched, with no conversion of text on the
    // way.
    await(as(ann).uploadTaskAttachment(id, fileWith("one\r\ntwo")));
    const CollaborationAttachment attachment = only(as(manager).taskAttachments(id));
    EXPECT_EQ(await(as(manager).downloadAttachment(attachment.id)), "one\r\ntwo");
    await(as(manager).deleteTask(id));
    EXPECT_EQ(refusal(as(manager).downloadAttachment(attachment.id)), "附件不存在或已删除");
}

TEST_F(CollaborationRepositoryTest, ToleratesOddReplies) {
    // The person with an empty name is shown by number, and the one without an id is dropped.
    const Reply people = Reply::raw(200, R"({"ok": true, "data": [{"id": 7, "name": ""}, {"nick": "无号"}]})");
    server.script("/collaboration/memberList.tio_x").reply(people);
    EXPECT_EQ(only(as(ann).collaborationMembers()).nick, "用户 7");

    // Entries without a uid are skipped and repeats are dropped after trimming, so 9, 2 and " 9"
    // become 9,2 in the order of first appearance.
    const Reply uids = Reply::raw(200, R"({"ok": true, "data": [{"uid": 9}, {"id": 1}, {"uid": 2}, {"uid": " 9"}]})");
    server.script("/collaboration/scheduleMembers.tio_x").reply(uids);
    EXPECT_EQ(await(as(ann).scheduleMemberUids(1)).toList().join(','), "9,2");

    // Every path now answers with a text where a list belongs, and the repository reads that as no
    // records.
    server.script("*").reply(Reply::ok("text")).always();
    EXPECT_TRUE(await(as(ann).tasks()).isEmpty());
    EXPECT_EQ(server.lastRequest("/collaboration/taskList.tio_x").query["pageNumber"], "1");
    EXPECT_TRUE(await(as(ann).search(" ")).tasks.isEmpty());
    EXPECT_EQ(server.lastRequest("/collaboration/search.tio_x").query.find("keyword"), QString());
}

TEST_F(CollaborationRepositoryTest, AFailedChangeIsNotRepeated) {
    server.script("/collaboration/taskCreate.tio_x").reply(Reply::raw(502)).always();
    // The failure is marked recoverable, and still the request goes out once: repeating a create
    // could publish the task twice.
    EXPECT_TRUE(awaitFailure<ApiException>(as(manager).createTask({.title = "a"})).recoverable);
    EXPECT_EQ(server.count("/collaboration/taskCreate.tio_x"), 1);
}

TEST_F(CollaborationRepositoryTest, TheSeededEnterpriseHasNoticesAndHitsInEveryModule) {
    standin::seedCollaboration(server, standin::seedEnterprise(server.family<standin::Chat>()));
    const CollaborationRepository repository = as(server.world().account(standin::kFirstDemoUid));

    const CollaborationSearchResults hits = await(repository.search("新版本"));
    EXPECT_EQ(hits.tasks.value(0)["title"], "新版本发布准备");
    EXPECT_EQ(hits.schedules.value(0)["title"], "新版本发布日");
    EXPECT_EQ(hits.meetings.value(0)["title"], "新版本发布评审");
    EXPECT_EQ(await(repository.search("客户")).approvals.size(), 2);

    const QList<CollaborationNotice> unread = await(repository.notices(true));
    // first() below needs a list that is not empty, so the test stops here otherwise.
    ASSERT_FALSE(unread.isEmpty());
    await(repository.markNoticeRead(unread.first().id));
    EXPECT_EQ(await(repository.notices(true)).size(), unread.size() - 1);
    // A notice that was read leaves the unread list but stays in the full one.
    EXPECT_TRUE(await(repository.notices(false)).value(0).isRead);
}

} // namespace
} // namespace quorvia::testing
