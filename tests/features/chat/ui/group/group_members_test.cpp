#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "group_fixture.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::chat::Mute;

class GroupMemberScreens : public GroupScreens {
protected:
    void openMembers(const Group& group) {
        startAndOpen(group);
        // The entry takes taps once the group has loaded.
        ui.waitFor(containing("人，群主和管理员优先显示"));
        ui.click("群成员");
        ui.waitFor(containing("搜索群成员"));
        // She belongs to both groups, so her name shows that the rows have arrived whichever group
        // a test opens.
        ui.waitFor("王思琪");
        // Friends are told apart by the directory, which the page loads after its first frame.
        waitUntil([&] { return app->homeDirectoryLoaded(); });
        ui.settle();
    }

    // Every row that can be acted on has a button of the same name, so the click is aimed at the
    // one beside the member.
    void act(const QString& member, const QString& entry) {
        ui.click(Target("成员操作").beside(member));
        ui.click(entry);
    }

    // Needs at least one mute request to have been sent, since there is no last element in an
    // empty list.
    standin::Request lastMute() { return server.requests("/chat/forbidden.tio_x").last(); }

    // A fifth member of `team` who is no friend of the user. She is added while the fixture is
    // built, before the first load, so she is part of the counts.
    const standin::Id sun = [this] {
        const standin::Id uid = chat.addUser("孙悦");
        chat.groups.add(team, {uid});
        return uid;
    }();
};

TEST_F(GroupMemberScreens, AnOwnerSearchesPromotesMutesAndRemoves) {
    openMembers(team);
    EXPECT_TRUE(ui.has("5人"));
    EXPECT_TRUE(ui.has("群主"));
    ui.shoot("group/members");
    ui.fill("搜索群成员", "王");
    EXPECT_TRUE(ui.seesNo("陈远"));
    EXPECT_TRUE(ui.has("王思琪"));
    // Blanks count as no search, so the full list comes back.
    ui.fill("搜索群成员", "  ");
    EXPECT_TRUE(ui.sees("陈远"));
    // Nobody acts on the owner, who is the user here.
    EXPECT_EQ(ui.count("成员操作"), 4);

    act("王思琪", "设管理员");
    EXPECT_TRUE(ui.sees("管理员已设置"));
    EXPECT_EQ(team.members.at(wang).role, Role::Manager);
    EXPECT_TRUE(ui.sees("管理员"));
    act("王思琪", "取消管理员");
    EXPECT_TRUE(ui.sees("管理员已取消"));
    EXPECT_EQ(team.members.at(wang).role, Role::Member);

    act("陈远", "禁言…");
    EXPECT_TRUE(ui.sees("选择禁言时长"));
    ui.click("禁言1小时");
    EXPECT_TRUE(ui.sees("已禁言成员 1 小时"));
    // One hour is sent as 3600 seconds, with mode 1 for a mute that runs out and oper 1 to impose
    // it.
    EXPECT_EQ(lastMute().form.text(), u"groupid=%1&uid=%2&mode=1&oper=1&duration=3600"_s.arg(team.id).arg(chen));
    EXPECT_EQ(team.members.at(chen).mute, Mute::Timed);
    act("陈远", "解禁");
    EXPECT_TRUE(ui.sees("已解除成员禁言"));
    // Lifting keeps the mode, turns oper to 2 and leaves the duration out.
    EXPECT_EQ(lastMute().form.text(), u"groupid=%1&uid=%2&mode=1&oper=2"_s.arg(team.id).arg(chen));

    act("陈远", "禁言…");
    ui.click("永久禁言");
    EXPECT_TRUE(ui.sees("已永久禁言成员（仍可查看群消息）"));
    EXPECT_EQ(team.members.at(chen).mute, Mute::Permanent);
    act("陈远", "解禁");
    EXPECT_TRUE(ui.sees("已解除成员禁言"));
    // A permanent mute is lifted with mode 3, where a timed one took mode 1, so the request has to
    // follow the kind of mute the member is under.
    EXPECT_EQ(lastMute().form.text(), u"groupid=%1&uid=%2&mode=3&oper=2"_s.arg(team.id).arg(chen));
    EXPECT_EQ(team.members.at(chen).mute, Mute::None);

    // A cancelled choice sends nothing.
    const qsizetype mutes = server.count("/chat/forbidden.tio_x");
    act("陈远", "禁言…");
    ui.click("取消");
    EXPECT_TRUE(ui.seesNo("选择禁言时长"));
    EXPECT_EQ(server.count("/chat/forbidden.tio_x"), mutes);

    server.script("/chat/kickGroup.tio_x").reply(Reply::fail("成员正在被审核"));
    act("赵一鸣", "移出");
    // The menu entry opened a confirmation, whose button has the same name.
    ui.click("移出");
    EXPECT_TRUE(ui.sees("成员正在被审核"));
    EXPECT_TRUE(team.has(zhao));
    act("赵一鸣", "移出");
    EXPECT_TRUE(ui.sees("确定将 赵一鸣 移出群聊？"));
    ui.click("移出");
    EXPECT_TRUE(ui.sees("成员已移出群聊"));
    EXPECT_TRUE(ui.seesNo("赵一鸣"));
    EXPECT_FALSE(team.has(zhao));
    // The count follows the next load.
    EXPECT_TRUE(ui.has("5人"));
}

TEST_F(GroupMemberScreens, LogsEachMemberActionWithItsStateAndOutcome) {
    const RecordedLog log;
    openMembers(team);
    act("王思琪", "设管理员");
    EXPECT_TRUE(ui.sees("管理员已设置"));
    act("陈远", "禁言…");
    ui.click("禁言1小时");
    EXPECT_TRUE(ui.sees("已禁言成员 1 小时"));
    server.script("/chat/kickGroup.tio_x").reply(Reply::fail("成员正在被审核"));
    act("赵一鸣", "移出");
    ui.click("移出");
    EXPECT_TRUE(ui.sees("成员正在被审核"));

    const QString group = QString::number(team.id);
    // `start` and `end` list only the details that matter: keys missing from them are not
    // compared, so an event may carry more.
    struct Case {
        QString action;
        standin::Id member;
        QString result;
        QString message;
        Json start;
        Json end;
    };
    // Role 2 is a plain member and 3 a manager. The refused removal expects no details at its end,
    // only the error and the server's message.
    const std::vector<Case> cases{
        {"group.member.toggle_manager", wang, "success", "",
         Json::object({{"stateBefore", Json::object({{"role", 2}})}, {"groupId", group}, {"nextRole", 3}}),
         Json::object({{"stateAfter", Json::object({{"role", 3}})}})},
        {"group.member.toggle_mute", chen, "success", "",
         Json::object({{"stateBefore", Json::object({{"muted", false}})}, {"groupId", group}, {"duration", "oneHour"}}),
         Json::object({{"stateAfter", Json::object({{"muted", true}})}})},
        {"group.member.kick", zhao, "error", "成员正在被审核", Json::object({{"groupId", group}}), Json::object()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.action.toStdString());
        const QList<Json> events = log.events(test.action);
        // One start and one end for each action; the checks below index both, so the test stops
        // here if either is missing.
        ASSERT_EQ(events.size(), 2);
        for (const Json& event : events) {
            EXPECT_EQ(event["targetType"].text(), "group_member");
            EXPECT_EQ(event["targetId"].text(), QString::number(test.member));
        }
        for (const auto& [key, value] : test.start.members()) {
            EXPECT_EQ(events[0]["details"][key], value) << key.toStdString();
        }
        EXPECT_EQ(events[1]["result"].text(), test.result);
        EXPECT_EQ(events[1]["message"].text(), test.message);
        for (const auto& [key, value] : test.end.members()) {
            EXPECT_EQ(events[1]["details"][key], value) << key.toStdString();
        }
    }
}

TEST_F(GroupMemberScreens, AsksAStrangerToBeAFriendAndOpensAFriendsChat) {
    openMembers(team);
    // What the user would have typed into the application; the remark is expected again in the
    // request that reaches the server.
    opener.draft = {.greeting = "你好，我是林晓", .remark = "孙老师"};
    ui.click("孙悦");
    EXPECT_TRUE(ui.sees("好友申请已发送"));
    ASSERT_EQ(opener.asked.size(), 1);
    EXPECT_EQ(opener.asked[0].name, "孙悦");
    ASSERT_EQ(chat.state.friendRequests.size(), 1);
    // Looks at the server's side, to show that the application was really sent to her and not just
    // announced.
    EXPECT_EQ(chat.state.friendRequests.begin()->second.to, sun);
    EXPECT_EQ(chat.state.friendRequests.begin()->second.remark, "孙老师");

    ui.click("陈远");
    // This is the result of the first settings page, which lies under the member list, so it
    // arrives only when both have closed.
    EXPECT_EQ(await(*settings), true);
    ASSERT_TRUE(app->activeChat());
    EXPECT_EQ(app->activeChat()->name(), "陈远");
}

TEST_F(GroupMemberScreens, AFriendsChatOpenedFromTheGroupChatTakesItsPlace) {
    // `openMembers` would open the settings on their own; here they have to be reached from a chat
    // page, which must survive them.
    app.start();
    app.open(standin::toGroup(team.id));
    ui.push(new ChatPage(*app.controller));
    ui.click("群设置");
    ui.click("群成员");
    ui.waitFor(containing("搜索群成员"));
    waitUntil([&] { return app->homeDirectoryLoaded(); });
    ui.settle();
    ui.click("陈远");
    // Both views of the settings close, and the chat shows the friend.
    waitUntil([&] { return ui.navigator().routes().size() == 2; });
    ASSERT_TRUE(app->activeChat());
    EXPECT_EQ(app->activeChat()->name(), "陈远");
    EXPECT_TRUE(ui.seesNo("群设置"));
}

TEST_F(GroupMemberScreens, KeepsToTheEnterprisesRuleOnFriendRequests) {
    // Turned off before the app starts, so that the rule is already in force when the list opens.
    config.turn("isAllowAddFriend", false);
    openMembers(team);
    ui.click("孙悦");
    EXPECT_TRUE(ui.sees("普通账号添加好友已关闭，仅特权账号可以添加或被添加"));
    EXPECT_TRUE(opener.asked.isEmpty());

    // A privileged colleague may still be asked.
    chat.state.world().findAccount(zhao)->privileged = true;
    // The page has already loaded the members, so the new privilege is seen only after another
    // load.
    refresh();
    ui.click("赵一鸣");
    EXPECT_TRUE(ui.sees("好友申请已发送"));
    ASSERT_EQ(opener.asked.size(), 1);
    EXPECT_EQ(opener.asked[0].name, "赵一鸣");
}

TEST_F(GroupMemberScreens, APlainMemberReachesOnlyFriendsWhileTheGroupForbidsBefriending) {
    // The user is a plain member of this group, so the rule applies; a stranger is added to try it
    // on.
    club.membersMayBefriend = false;
    chat.groups.add(club, {sun});
    openMembers(club);
    EXPECT_EQ(ui.count("成员操作"), 0);
    ui.click("孙悦");
    // Nothing is asked of the opener when a stranger's row is clicked.
    EXPECT_TRUE(opener.asked.isEmpty());
    ui.click("王思琪");
    EXPECT_EQ(await(*settings), true);
    EXPECT_EQ(app->activeChat()->name(), "王思琪");
}

TEST_F(GroupMemberScreens, AManagerActsOnPlainMembersOnly) {
    // Set before the first load. The club then has an owner, the user as manager and two plain
    // members, 王思琪 and 孙悦, which gives the two menus counted below.
    club.members.at(me).role = Role::Manager;
    chat.groups.add(club, {sun});
    openMembers(club);
    // Not on the owner, nor on themselves.
    EXPECT_EQ(ui.count("成员操作"), 2);
    ui.click(Target("成员操作").beside("孙悦"));
    EXPECT_TRUE(ui.sees("禁言…"));
    EXPECT_TRUE(ui.has("移出"));
    // Appointing managers is left to the owner.
    EXPECT_FALSE(ui.has("设管理员"));
}

} // namespace
} // namespace quorvia::testing
