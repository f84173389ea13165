#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "group_fixture.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::toGroup;

TEST_F(GroupScreens, AMemberSeesWhatTheRoleAllowsRecoversFromAnOutageAndLeaves) {
    startAndOpen(club);
    EXPECT_TRUE(ui.sees("3人，群主和管理员优先显示"));
    for (const QString entry : {"邀请好友进群", "举报", "退出群聊", "暂无群公告"}) {
        EXPECT_TRUE(ui.has(entry)) << entry.toStdString();
    }
    EXPECT_FALSE(ui.has("群管理"));
    EXPECT_FALSE(ui.has("解散群聊"));
    EXPECT_TRUE(ui.has(containing("群号 ")));
    ui.shoot("group/info_member");

    // The enterprise's switches change the screen without a reload.
    const qsizetype loads = server.count("/chat/group.tio_x");
    // Changing the server's setting is not enough: the app learns of it when the switches are
    // loaded on the next line.
    config.turn("isOpenGroupExit", false);
    await(app->loadClientSwitches());
    EXPECT_TRUE(ui.seesNo("退出群聊"));
    // The page redraws from the switches alone, without asking for the group again.
    EXPECT_EQ(server.count("/chat/group.tio_x"), loads);
    config.turn("isOpenGroupExit", true);
    await(app->loadClientSwitches());
    EXPECT_TRUE(ui.sees("退出群聊"));

    ui.click("举报");
    EXPECT_EQ(opener.reported, QStringList{"读书会"});

    // Stays in force until `cancel`, so each attempt made during the reload meets the same answer.
    standin::Script& outage = server.script("/chat/group.tio_x").reply(Reply::busy(5)).always();
    refresh();
    EXPECT_TRUE(ui.sees("群资料暂时无法连接，请下拉重试"));
    EXPECT_TRUE(ui.seesNo("邀请好友进群"));
    EXPECT_FALSE(ui.has("退出群聊"));
    outage.cancel();
    refresh();
    EXPECT_TRUE(ui.sees("退出群聊"));
    EXPECT_TRUE(ui.seesNo("群资料暂时无法连接，请下拉重试"));

    ui.click("退出群聊");
    EXPECT_TRUE(ui.sees("退出后将不再接收本群消息，确定退出吗？"));
    ui.click("确认退出");
    // True tells whoever opened the settings that the group is gone for this user; a chat page
    // closes on it.
    EXPECT_EQ(await(*settings), true);
    EXPECT_FALSE(club.has(me));
    // The conversation itself is marked as well, so it does not depend on the page's result.
    EXPECT_TRUE(app->groupConversationRetired(app.chatWith(toGroup(club.id))));
}

TEST_F(GroupScreens, TheChatOpensTheSettingsAndClosesOnceTheGroupIsLeft) {
    // Waits on the server before the app starts, and gives the "1" shown beside the management
    // entry.
    chat.groups.apply(team, {.source = zhao, .applicants = {zhao}, .message = "想加入"});
    app.start();
    app.open(toGroup(team.id));
    ui.push(new ChatPage(*app.controller));
    ui.click("群设置");
    EXPECT_TRUE(ui.sees("群聊信息"));
    EXPECT_TRUE(ui.sees("1"));
    ui.back();
    // The count found by the settings must outlive their page, as it is read here from the
    // controller.
    EXPECT_EQ(app->pendingGroupApplicationCount(app.chatWith(toGroup(team.id))), 1);
    // Closes the chat page too, so that the second half starts with an empty stack above the first
    // screen.
    ui.back();
    EXPECT_TRUE(ui.seesNo("群设置"));

    app.open(toGroup(club.id));
    ui.push(new ChatPage(*app.controller));
    ui.click("群设置");
    ui.click("退出群聊");
    ui.click("确认退出");
    // The chat of a group that the user left goes with the settings.
    EXPECT_TRUE(ui.seesNo("群设置"));
    // One route is the screen under everything; the settings and the chat page have both gone.
    waitUntil([&] { return ui.navigator().routes().size() == 1; });
}

TEST_F(GroupScreens, AnOwnerDissolvesAfterARefusalKeepsTheScreen) {
    startAndOpen(team);
    EXPECT_TRUE(ui.sees("群管理"));
    EXPECT_TRUE(ui.has("群主权限"));
    EXPECT_FALSE(ui.has("退出群聊"));
    ui.shoot("group/info_owner");

    // The role comes from the conversation while the group cannot be loaded, but nothing opens.
    standin::Script& outage = server.script("/chat/group.tio_x").reply(Reply::busy(5)).always();
    refresh();
    EXPECT_TRUE(ui.sees("群资料暂时无法连接，请下拉重试"));
    EXPECT_FALSE(ui.has("解散群聊"));
    EXPECT_FALSE(ui.has("举报"));
    // The entry is shown because the role is known, but the click must lead nowhere until the
    // group has loaded.
    ui.click("群管理");
    EXPECT_FALSE(ui.has("群权限"));
    EXPECT_TRUE(ui.has("群聊信息"));
    outage.cancel();
    refresh();

    // Refuses once. The page has to stay open and usable, since the same buttons are pressed again
    // below and then succeed.
    server.script("/chat/delGroup.tio_x").reply(Reply::fail("群内有进行中的会议"));
    ui.click("解散群聊");
    ui.click("确认解散");
    EXPECT_TRUE(ui.sees("群内有进行中的会议"));
    EXPECT_FALSE(team.dissolved);

    ui.click("解散群聊");
    EXPECT_TRUE(ui.sees("解散后所有成员都无法继续使用该群，确定解散吗？"));
    ui.click("确认解散");
    EXPECT_EQ(await(*settings), true);
    EXPECT_TRUE(team.dissolved);
}

TEST_F(GroupScreens, LogsEachLoadWithItsViewRoleAndFailure) {
    const RecordedLog log;
    startAndOpen(team);
    // `startAndOpen` returns when the name is on screen, which may be before the answer. The first
    // load must have ended to leave the snapshot that the second one is expected to find.
    waitUntil([&] { return !page->model().loading(); });
    standin::Script& outage = server.script("/chat/group.tio_x").reply(Reply::fail("群组不存在")).always();
    refresh();
    outage.cancel();

    const QList<Json> events = log.events("group.settings_refresh");
    // Two loads with a start and an end each: events 0 and 1 belong to the first, 2 and 3 to the
    // failed one.
    ASSERT_EQ(events.size(), 4);
    for (const Json& event : events) {
        EXPECT_EQ(event["targetType"].text(), "group");
        EXPECT_EQ(event["targetId"].text(), QString::number(team.id));
        EXPECT_EQ(event["details"]["view"].text(), "info");
    }
    EXPECT_EQ(events[0]["details"]["cacheHit"], Json(false));
    EXPECT_EQ(events[1]["result"].text(), "success");
    EXPECT_EQ(intValue(events[1]["details"]["role"]), 1);
    EXPECT_TRUE(events[1]["details"].contains("elapsedMs"));
    // The first load left a snapshot behind.
    EXPECT_EQ(events[2]["details"]["cacheHit"], Json(true));
    EXPECT_EQ(events[3]["result"].text(), "error");
    EXPECT_EQ(events[3]["message"].text(), "群组不存在");
    // A failed load has no role to report, so the key is absent instead of being set to a default.
    EXPECT_FALSE(events[3]["details"].contains("role"));
}

TEST_F(GroupScreens, OnlyARefusalLetsAnotherIdAnswer) {
    app.start();
    // The conversation names the group by a stale id first, and by the real one after it.
    KivChat::Fields fields = app.chatWith(toGroup(club.id)).fields();
    // The group id is tried before `bizid`, so the stale 9999 is asked for first and the real id
    // second.
    fields.groupid = u"9999"_s;
    fields.raw.set("bizid", QString::number(club.id));
    const KivChat stale(fields);

    // `requests` is the number of loads one opening may make; it tells whether the second id was
    // tried.
    struct Case {
        const char* name;
        std::function<Reply()> firstAnswer;
        QString shown;
        qsizetype requests;
    };
    // A refusal means the id is wrong, so the next is tried: two requests and the group appears. A
    // server that cannot be reached says nothing about the id, so the page stops after one request
    // and shows the outage.
    const std::vector<Case> cases{
        {"refused", [] { return Reply::fail("群组不存在"); }, "3人，群主和管理员优先显示", 2},
        {"unreachable", [] { return Reply::busy(5); }, "群资料暂时无法连接，请下拉重试", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const qsizetype before = server.count("/chat/group.tio_x");
        standin::Script& first =
            server.script("/chat/group.tio_x")
                .reply(test.firstAnswer())
                .always()
                .when([](const standin::Request& request) { return request.query["groupid"] == "9999"; });
        const auto closed = ui.push<bool>(new GroupSettingsPage(*app.controller, stale));
        EXPECT_TRUE(ui.sees(test.shown));
        EXPECT_EQ(server.count("/chat/group.tio_x") - before, test.requests);
        ui.back();
        // The page must be closed before its script is cancelled and the next case counts its
        // requests.
        await(closed);
        first.cancel();
    }
}

TEST_F(GroupScreens, FailuresNameWhatIsWrong) {
    app.start();
    // The refusal is given for every id, so no other id can answer and the page takes the group as
    // dissolved.
    standin::Script& missing = server.script("/chat/group.tio_x").reply(Reply::fail("群组不存在")).always();
    auto closed = openSettings(club);
    EXPECT_TRUE(ui.sees("本群已解散"));
    EXPECT_FALSE(ui.has("退出群聊"));
    ui.back();
    await(closed);
    missing.cancel();

    // Here the group still exists and answers; only the user's membership is missing, which gets a
    // text of its own.
    club.members.erase(me);
    closed = openSettings(club);
    EXPECT_TRUE(ui.sees("你已不在该群聊中"));
    for (const QString entry : {"举报", "邀请好友进群", "退出群聊", "群成员"}) {
        EXPECT_FALSE(ui.has(entry)) << entry.toStdString();
    }
}

TEST_F(GroupScreens, AClosedMemberListStaysClosedToPlainMembers) {
    club.showsMembers = false;
    startAndOpen(club);
    EXPECT_TRUE(ui.sees("群主已关闭成员列表"));
    // The click has no effect: the title of the information view is still there.
    ui.click("群成员");
    EXPECT_TRUE(ui.has("群聊信息"));

    // Opening the member view directly goes around the entry, so the view has to apply the rule
    // itself.
    openSettings(club, GroupSettingsView::members);
    EXPECT_TRUE(ui.sees("群主已关闭成员列表"));
    EXPECT_FALSE(ui.has("搜索群成员"));
    // The list is not even asked for, in either way of opening.
    EXPECT_EQ(server.count("/chat/groupUserList.tio_x"), 0);
}

TEST_F(GroupScreens, AConversationWithoutAGroupIdAsksNothing) {
    app.start();
    // With no id at all there is nothing to ask the server for, so the page shows the failure text
    // at once, under the name the conversation carries.
    ui.push<bool>(new GroupSettingsPage(*app.controller, KivChat({.name = u"旧群"_s, .isGroup = true})));
    EXPECT_TRUE(ui.sees("群资料暂时无法连接，请下拉重试"));
    EXPECT_TRUE(ui.has("旧群"));
    EXPECT_EQ(server.count("/chat/group.tio_x"), 0);
}

TEST_F(GroupScreens, StartsFromTheSnapshotAndShowsThePendingCount) {
    app.start();
    // Loads the group ahead of the page, which leaves the snapshot that the page is to start from.
    await(app->preloadGroupSettings(app.chatWith(toGroup(team.id))));
    app->setPendingGroupApplicationCount(QString::number(team.id), 12);
    // With both requests held, whatever appears can only come from the snapshot and the count set
    // above.
    server.script("/chat/group.tio_x").holdRequest();
    server.script("/group/applyJoinList.tio_x").holdRequest();
    openSettings(team);
    // Before the server has answered.
    EXPECT_TRUE(ui.sees("群管理"));
    EXPECT_TRUE(ui.has("12"));
}

TEST_F(GroupScreens, ManagementViewNeedsTheRole) {
    app.start();
    // Opened directly, without the entry that a plain member is not shown, so the view has to
    // check the role itself.
    openSettings(club, GroupSettingsView::management);
    EXPECT_TRUE(ui.sees("当前账号没有群管理权限"));
    EXPECT_FALSE(ui.has("群权限"));
    EXPECT_FALSE(ui.has("群名称"));
}

} // namespace
} // namespace quorvia::testing
