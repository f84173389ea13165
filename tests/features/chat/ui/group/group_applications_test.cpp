#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/group/group_join_applications_page.h"
#include "group_fixture.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::chat::Decision;
using standin::chat::JoinApplication;
using standin::chat::JoinSource;

class GroupApplicationScreens : public GroupScreens {
protected:
    const standin::Id li = chat.addFriend(me, "李雷");
    const standin::Id han = chat.addFriend(me, "韩梅梅");

    JoinApplication& applyToTeam(const QString& nick, const QString& message) {
        const standin::Id uid = chat.addUser(nick);
        return chat.groups.apply(
            team, {.source = uid, .kind = JoinSource::NumberSearch, .applicants = {uid}, .message = message});
    }
};

TEST_F(GroupApplicationScreens, AMemberOfAReviewedGroupInvitesWithAReason) {
    club.joinNeedsReview = true;
    startAndOpen(club);
    ui.click("邀请好友进群");
    EXPECT_TRUE(ui.sees("李雷"));
    EXPECT_TRUE(ui.has("韩梅梅"));
    EXPECT_FALSE(ui.has("王思琪"));
    EXPECT_FALSE(ui.isEnabled("同意邀请（0人）"));

    // Typing quickly asks once, after the last key.
    const qsizetype searches = server.count("/chat/applyGroupFdList.tio_x");
    ui.click("搜索可邀请好友");
    ui.type("韩");
    clock.advance(100ms);
    ui.type("梅");
    clock.advance(299ms);
    EXPECT_EQ(server.count("/chat/applyGroupFdList.tio_x"), searches);
    clock.advance(1ms);
    EXPECT_TRUE(ui.seesNo("李雷"));
    EXPECT_EQ(server.count("/chat/applyGroupFdList.tio_x"), searches + 1);
    ui.fill("搜索可邀请好友", "");
    clock.advance(300ms);

    ui.click("韩梅梅");
    ui.click("李雷");
    ui.shoot("group/invite");
    ui.click("同意邀请（2人）");
    EXPECT_TRUE(ui.sees("请输入邀请理由"));
    ui.click("提交");
    EXPECT_TRUE(ui.has("入群审核"));
    ui.fill("请输入邀请理由", "  一起读书  ");
    ui.click("提交");
    EXPECT_TRUE(ui.seesNo("搜索可邀请好友"));

    const QList<standin::Request> sent = server.requests("/chat/joinGroupApply.tio_x");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().form["uids"], u"%1,%2"_s.arg(han).arg(li));
    EXPECT_EQ(sent.first().form["applymsg"], "一起读书");
    EXPECT_FALSE(club.has(han));
}

TEST_F(GroupApplicationScreens, LogsACancelledReasonAndTheInvitationSent) {
    const RecordedLog log;
    club.joinNeedsReview = true;
    startAndOpen(club);
    ui.click("邀请好友进群");
    ui.click("李雷");
    ui.click("同意邀请（1人）");
    ui.click("取消");
    EXPECT_TRUE(ui.seesNo("请输入邀请理由"));
    ui.click("同意邀请（1人）");
    ui.fill("请输入邀请理由", "一起读书");
    ui.click("提交");
    EXPECT_TRUE(ui.seesNo("搜索可邀请好友"));

    const QList<Json> events = log.events("group.invite.apply");
    ASSERT_EQ(events.size(), 4);
    for (const Json& event : events) {
        EXPECT_EQ(event["targetType"].text(), "group");
        EXPECT_EQ(event["targetId"].text(), QString::number(club.id));
    }
    EXPECT_EQ(intValue(events[0]["details"]["memberCount"]), 1);
    EXPECT_EQ(events[1]["result"].text(), "cancelled");
    EXPECT_EQ(events[3]["result"].text(), "success");
    EXPECT_EQ(intValue(events[3]["details"]["stateAfter"]["memberCount"]), 1);
    EXPECT_TRUE(log.events("group.invite.submit").isEmpty());
}

TEST_F(GroupApplicationScreens, TheNewestSearchDecidesTheCandidates) {
    startAndOpen(club);
    standin::Script& slow = server.script("/chat/applyGroupFdList.tio_x").holdRequest();
    ui.click("邀请好友进群");
    waitUntil([&] { return slow.waiting() == 1; });
    ui.fill("搜索可邀请好友", "韩");
    clock.advance(300ms);
    EXPECT_TRUE(ui.sees("韩梅梅"));
    // The first answer, for no search, comes last and is dropped.
    EXPECT_FALSE(ui.has("李雷"));
    slow.release();
    // A request after it comes back after it.
    await(app->repository()->groups().groupInviteCandidates(QString::number(club.id), u"李"_s));
    ui.settle();
    EXPECT_EQ(server.count("/chat/applyGroupFdList.tio_x"), 3);
    EXPECT_FALSE(ui.has("李雷"));
    EXPECT_TRUE(ui.has("韩梅梅"));
}

TEST_F(GroupApplicationScreens, AnOwnerAddsAtOnceAndKeepsTheTicksAfterAFailure) {
    team.joinNeedsReview = true;
    startAndOpen(team);
    ui.click("邀请好友进群");
    ui.click("李雷");
    server.script("/chat/joinGroup.tio_x").reply(Reply::fail("群成员已满"));
    ui.click("同意邀请（1人）");
    EXPECT_TRUE(ui.sees("群成员已满"));
    EXPECT_TRUE(ui.isChecked("李雷"));
    ui.click("同意邀请（1人）");
    EXPECT_TRUE(ui.seesNo("搜索可邀请好友"));
    EXPECT_TRUE(team.has(li));
    EXPECT_EQ(server.count("/chat/joinGroupApply.tio_x"), 0);
}

TEST_F(GroupApplicationScreens, AManagerSeesTheBadgeRiseAndDecides) {
    startAndOpen(team);
    EXPECT_TRUE(ui.sees("群管理"));
    applyToTeam("周杰", "想加入产品讨论");
    EXPECT_TRUE(ui.sees("1"));
    applyToTeam("吴敏", "");
    EXPECT_TRUE(ui.sees("2"));
    JoinApplication& third = applyToTeam("郑凯", "我是新来的设计师");
    EXPECT_TRUE(ui.sees("3"));

    ui.click("群管理");
    ui.click("入群审核列表");
    EXPECT_TRUE(ui.sees("周杰"));
    EXPECT_TRUE(ui.has(containing("申请加入群聊\n来源：搜索群号\n申请时间：")));
    ui.shoot("group/join_review");

    ui.click(Target("同意").beside("周杰"));
    EXPECT_TRUE(ui.seesMessage("已同意，成员已加入群聊"));
    EXPECT_TRUE(ui.sees(Target("已同意").beside("周杰")));

    ui.click(Target("拒绝").beside("吴敏"));
    EXPECT_TRUE(ui.sees("确定拒绝这条入群申请吗？"));
    ui.click("确认拒绝");
    EXPECT_TRUE(ui.seesMessage("已拒绝入群申请"));
    EXPECT_TRUE(ui.sees("已拒绝"));

    server.script("/group/dealApplyJoinGroup.tio_x").reply(Reply::fail("网络繁忙，请稍后再试"));
    ui.click(Target("同意").beside("郑凯"));
    EXPECT_TRUE(ui.seesMessage("网络繁忙，请稍后再试"));
    EXPECT_TRUE(ui.has("重试"));
    EXPECT_EQ(third.status, Decision::Pending);
    ui.click(Target("同意").beside("郑凯"));
    EXPECT_TRUE(ui.seesMessage("已同意，成员已加入群聊"));
    EXPECT_EQ(third.status, Decision::Accepted);
    EXPECT_TRUE(ui.seesNo("重试"));

    ui.back();
    EXPECT_TRUE(ui.sees("入群审核列表"));
    EXPECT_TRUE(ui.seesNo("3"));
    EXPECT_EQ(app->pendingGroupApplicationCount(app.chatWith(standin::toGroup(team.id))), 0);
}

TEST_F(GroupApplicationScreens, NoApplicationsIsSaidInTheMiddleOfTheList) {
    app.start();
    ui.push(new GroupJoinApplicationsPage(*app.controller, QString::number(team.id)), u"group_join_applications"_s);
    EXPECT_TRUE(ui.sees("暂无待审核申请"));
    EXPECT_NEAR(ui.rectOf("暂无待审核申请").center().y(), ui.rectOf("入群申请").center().y(), 2);
    ui.shoot("group/join_review_empty");
}

TEST_F(GroupApplicationScreens, ADecisionInProgressHoldsEveryRow) {
    applyToTeam("周杰", "想加入产品讨论");
    applyToTeam("吴敏", "");
    app.start();
    ui.push(new GroupJoinApplicationsPage(*app.controller, QString::number(team.id)), u"group_join_applications"_s);
    standin::Script& slow = server.script("/group/dealApplyJoinGroup.tio_x").holdRequest();
    ui.click(Target("同意").beside("周杰"));
    EXPECT_TRUE(ui.sees("处理中"));
    EXPECT_FALSE(ui.isEnabled(Target("同意").beside("吴敏")));
    EXPECT_FALSE(ui.isEnabled(Target("拒绝").beside("周杰")));
    slow.release();
    EXPECT_TRUE(ui.seesMessage("已同意，成员已加入群聊"));
    EXPECT_TRUE(ui.isEnabled(Target("同意").beside("吴敏")));
}

TEST_F(GroupApplicationScreens, ThePendingCountArrivesAfterTheReviewClosed) {
    applyToTeam("周杰", "想加入产品讨论");
    app.start();
    const KivChat group = app.chatWith(standin::toGroup(team.id));
    await(app->preloadGroupSettings(group));
    app->setPendingGroupApplicationCount(QString::number(team.id), 0);
    standin::Script& slow = server.script("/group/applyJoinList.tio_x").holdRequest();
    const auto closed =
        ui.push(new GroupJoinApplicationsPage(*app.controller, QString::number(team.id)), u"group_join_applications"_s);
    waitUntil([&] { return slow.waiting() == 1; });
    ui.back();
    await(closed);
    slow.release();
    waitUntil([&] { return app->pendingGroupApplicationCount(group) == 1; });
}

TEST_F(GroupApplicationScreens, ADecisionSentAsTheReviewClosesStillCountsAgain) {
    const RecordedLog log;
    const JoinApplication& application = applyToTeam("周杰", "想加入产品讨论");
    app.start();
    const KivChat group = app.chatWith(standin::toGroup(team.id));
    await(app->preloadGroupSettings(group));
    const auto closed =
        ui.push(new GroupJoinApplicationsPage(*app.controller, QString::number(team.id)), u"group_join_applications"_s);
    EXPECT_TRUE(ui.sees("周杰"));
    EXPECT_EQ(app->pendingGroupApplicationCount(group), 1);
    const qsizetype loads = server.count("/group/applyJoinList.tio_x");
    standin::Script& slow = server.script("/group/dealApplyJoinGroup.tio_x").holdRequest();
    ui.click(Target("同意").beside("周杰"));
    waitUntil([&] { return slow.waiting() == 1; });
    ui.back();
    await(closed);
    slow.release();
    waitUntil([&] { return app->pendingGroupApplicationCount(group) == 0; });
    ui.settle();
    EXPECT_EQ(server.count("/group/applyJoinList.tio_x"), loads + 1);
    const QList<Json> events = log.events("group.join_application.approve");
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]["targetType"].text(), "group_application");
    EXPECT_EQ(events[0]["targetId"].text(), QString::number(application.id));
    EXPECT_EQ(events[0]["details"]["groupId"].text(), QString::number(team.id));
    EXPECT_EQ(events[1]["result"].text(), "success");
}

TEST_F(GroupApplicationScreens, AChangeDuringALoadStartsNoSecondOne) {
    app.start();
    standin::Script& slow = server.script("/group/applyJoinList.tio_x").holdRequest();
    ui.push(new GroupJoinApplicationsPage(*app.controller, QString::number(team.id)), u"group_join_applications"_s);
    waitUntil([&] { return slow.waiting() == 1; });
    const int revision = app->groupJoinApplicationRevision();
    applyToTeam("周杰", "想加入产品讨论");
    waitUntil([&] { return app->groupJoinApplicationRevision() != revision; });
    slow.release();
    EXPECT_TRUE(ui.sees("周杰"));
    ui.settle();
    EXPECT_EQ(server.count("/group/applyJoinList.tio_x"), 1);

    // Once idle, a change is loaded.
    applyToTeam("吴敏", "");
    EXPECT_TRUE(ui.sees("吴敏"));
    EXPECT_EQ(server.count("/group/applyJoinList.tio_x"), 2);
}

} // namespace
} // namespace quorvia::testing
