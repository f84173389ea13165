#include "features/friends/ui/directory/friend_list_page.h"
#include "features/friends/ui/requests/add_friend_page.h"
#include "standin/server.h"
#include "standin/services/client_config.h"
#include "support/chat_session/chat_device.h"
#include "support/printers.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;

const QString kLabelSearch = "/friend/searchLabelUser.tio_x";

class FriendScreens : public ::testing::Test {
protected:
    // The members are built before this body runs, so both friends already have their ids when the
    // label is made of them.
    FriendScreens() { chat.friends.addLabel(me, "研发", {chen, wang}); }

    // The client is started and has its switches before the page is built, so a test that changes
    // a switch has to do so before this call or load the switches again. The page is returned for
    // tests that turn it inactive and active.
    FriendListPage* showDirectory() {
        app.start();
        await(app->loadClientSwitches());
        return ui.show(new FriendListPage(*app.controller, {.onOpenChat = [this] { ++openedChats; }}));
    }

    /// 赵敏 and 韩雪, who are not friends of the user, have each asked to be. Answers their ids.
    std::pair<Id, Id> receiveTwoRequests() {
        const Id zhao = chat.addUser("赵敏");
        const Id han = chat.addUser("韩雪");
        chat.friends.request(zhao, me, "我是设计部的赵敏");
        chat.friends.request(han, me, "你好");
        return {zhao, han};
    }

    // Return submits the field, so this serves the dialogs for a group name or a remark as well as
    // the searches.
    void search(const Target& field, const QString& text) {
        ui.fill(field, text);
        ui.press(Qt::Key_Return);
    }

    // The count is the total since the test began. Waiting for it first makes sure that the chat
    // has been opened before its name is compared.
    void waitForChat(int count, const QString& name) {
        waitUntil([&] { return openedChats == count; });
        EXPECT_EQ(app->activeChat().value().name(), name);
    }

    // The order of these members matters, since they are constructed from top to bottom: the users
    // need the chat, and the device needs the server, the clock and the user's id.
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    standin::ClientConfig& config = server.family<standin::ClientConfig>();
    const Id me = chat.addUser("林晓");
    const Id chen = chat.addFriend(me, "陈远");
    const Id wang = chat.addFriend(me, "王思琪");
    ChatDevice app{server, clock, me};
    int openedChats = 0;
    UiDriver ui{{1280, 800}};
};

TEST_F(FriendScreens, RetriesTheDirectoryAndOpensAFriendAndAGroup) {
    chat.addGroup(me, {chen, wang}, "产品组");
    standin::Script& outage = server.script("/chat/mailList").reply(Reply::fail("通讯录维护中")).always();
    showDirectory();
    EXPECT_TRUE(ui.sees("好友列表加载失败"));
    EXPECT_TRUE(ui.sees("选择左侧联系人查看资料"));
    ui.shoot("friends/directory_failed");

    outage.cancel();
    // The error text is itself the button that tries again, and it works only once the outage has
    // been cancelled.
    ui.click("好友列表加载失败");
    ui.waitFor("发消息");
    const QString first = app->contacts().first().name;
    const QString second = app->contacts().last().name;
    // The first contact is selected without a click, so its name appears twice. A single click
    // moves the card to another friend, and only a double click opens the chat.
    EXPECT_EQ(ui.count(first), 2) << "in its row and on the card";
    ui.click(second);
    EXPECT_EQ(ui.count(second), 2);
    EXPECT_EQ(openedChats, 0);
    ui.shoot("friends/directory");
    ui.doubleClick(first);
    waitForChat(1, first);

    ui.click("我的群组");
    EXPECT_TRUE(ui.sees("全部群聊（1）"));
    ui.shoot("friends/groups");
    ui.click("进入群聊");
    waitForChat(2, "产品组");
}

TEST_F(FriendScreens, ShowsAnEmptyDirectoryAndAnEmptyGroupList) {
    // Friends do exist on the server, so the empty reply is scripted for every load of the
    // directory.
    server.script("/chat/mailList")
        .reply(Reply::ok(QJsonObject{{"fd", QJsonArray()}, {"group", QJsonArray()}}))
        .always();
    showDirectory();
    EXPECT_TRUE(ui.sees("选择左侧联系人查看资料"));
    EXPECT_FALSE(ui.has("陈远"));
    ui.shoot("friends/directory_empty");
    ui.click("我的群组");
    EXPECT_TRUE(ui.sees("全部群聊（0）"));
    ui.shoot("friends/groups_empty");
}

TEST_F(FriendScreens, SaysWhyAFriendsChatDoesNotOpenAndOpensItOnTheNextTap) {
    // Covers exactly two attempts, one from the directory and one from inside a label, so the
    // third tap is the first to get through.
    standin::Script& refusal = server.script("/chat/actChat").reply(Reply::fail("会话暂不可用")).times(2);
    showDirectory();
    ui.doubleClick("陈远");
    EXPECT_TRUE(ui.seesMessage("会话暂不可用"));
    ui.click("研发");
    ui.click("王思琪");
    EXPECT_TRUE(ui.seesMessage("会话暂不可用"));
    // The failed tap leaves the user inside the label, where the same friend can be tapped again.
    EXPECT_TRUE(ui.has("搜索标签内好友"));
    EXPECT_EQ(openedChats, 0);

    // Both refusals have to be used up here; one left over would make the next tap fail for the
    // wrong reason.
    ASSERT_EQ(refusal.hits(), 2);
    ui.click("王思琪");
    waitForChat(1, "王思琪");
}

TEST_F(FriendScreens, CreatesALabelAndReloadsOnlyTheLabelsOnReturn) {
    FriendListPage* page = showDirectory();
    ui.waitFor("发消息");
    ui.click("新增好友分组");
    // A name of spaces only closes the dialog without a request. The count of one further down
    // belongs to the second attempt.
    search("请输入分组名称", "  ");
    ui.click("新增好友分组");
    search("请输入分组名称", "客户");
    EXPECT_TRUE(ui.seesMessage("分组已添加"));
    EXPECT_TRUE(ui.sees("客户"));
    EXPECT_EQ(server.count("/friend/addLabel.tio_x"), 1);

    // Added behind the client's back, so it can appear only if the page asks for the labels again.
    chat.friends.addLabel(me, "设计");
    server.forgetRequests();
    // Stands for leaving the page and coming back. The return has to fetch the labels but not the
    // whole directory, as the count of zero shows.
    page->setActive(false);
    page->setActive(true);
    EXPECT_TRUE(ui.sees("设计"));
    EXPECT_EQ(server.count("/chat/mailList"), 0);
}

TEST_F(FriendScreens, SearchesALabelAndKeepsItsMembersWhenTheSearchFails) {
    showDirectory();
    ui.click("研发");
    search("搜索标签内好友", "陈");
    // The number beside the label follows the search: one of its two members matches.
    EXPECT_TRUE(ui.sees("研发(1)"));

    server.script(kLabelSearch).reply(Reply::fail("搜索暂不可用"));
    search("搜索标签内好友", "王");
    EXPECT_TRUE(ui.seesMessage("搜索暂不可用"));
    // The failed search leaves the result of the last successful one in place, so the friend found
    // before is still listed.
    EXPECT_TRUE(ui.has("陈远"));
    ui.shoot("friends/label_members");

    ui.click("清空");
    ui.click("王思琪");
    waitForChat(1, "王思琪");
    // Opening the chat also leaves the label, so the page is back at the directory.
    EXPECT_TRUE(ui.sees("通讯录"));
}

TEST_F(FriendScreens, ShowsTheMembersOfTheNewestSearchOnly) {
    showDirectory();
    ui.click("研发");
    // The label's first load uses the same path as a search. It has to be over before the next
    // reply is held, or the wrong request would be caught.
    waitUntil([&] { return server.count(kLabelSearch) == 1; });
    standin::Script& slow = server.script(kLabelSearch).hold();
    search("搜索标签内好友", "陈");
    waitUntil([&] { return slow.waiting() == 1; });
    search("搜索标签内好友", "王");
    ui.waitFor("研发(1)");

    slow.release();
    // A further round trip gives the released reply time to arrive, so the checks below are made
    // after the older result had its chance to replace the newer one.
    await(app->friendLabels());
    EXPECT_TRUE(ui.has("王思琪"));
    EXPECT_FALSE(ui.has("陈远"));
}

TEST_F(FriendScreens, SendsARequestAndExplainsEachRefusal) {
    // Shares the first character of a friend's name without being a friend, so one search finds a
    // person who can be asked and one who is already a contact.
    chat.addUser("陈晨");
    showDirectory();
    ui.click(Target("添加好友").nth(0));
    // The user's own name counts as no match.
    search("输入用户账号或昵称", "林晓");
    EXPECT_TRUE(ui.sees("输入的用户账号或昵称无效，未找到对应用户"));
    search("输入用户账号或昵称", "陈");
    EXPECT_TRUE(ui.sees("已在联系人中"));

    ui.click("申请");
    // The greeting starts with a default text holding the user's name, but a blank one is refused
    // before anything is sent.
    EXPECT_EQ(ui.textOf("验证申请"), "你好，我是林晓");
    ui.fill("验证申请", " ");
    ui.click("发送好友申请");
    EXPECT_TRUE(ui.sees("请填写验证申请"));
    ui.shoot("friends/compose_request");
    ui.fill("验证申请", " 产品组的林晓 ");
    // Return in the remark's field sends the application. The greeting typed with spaces around it
    // arrives without them.
    search("好友备注（选填）", "小陈");
    EXPECT_TRUE(ui.sees("好友申请已发送，等待对方通过"));
    ASSERT_EQ(chat.state.friendRequests.size(), 1U);
    EXPECT_EQ(chat.state.friendRequests.begin()->second.greeting, "产品组的林晓");
    EXPECT_EQ(chat.state.friendRequests.begin()->second.remark, "小陈");

    ui.click("申请");
    ui.click("发送好友申请");
    EXPECT_TRUE(ui.sees("好友申请已发送，请等待对方通过"));

    chat.state.curfew.active = true;
    // The client learns of the curfew only when it loads its switches again.
    await(app->loadClientSwitches());
    ui.click("申请");
    ui.click("发送好友申请");
    EXPECT_TRUE(ui.sees("当前为宵禁时间，暂不能群聊或添加好友"));
    EXPECT_TRUE(ui.sees(containing("（每日 23:00-06:00）")));
    // Three applications with a greeting were tried, and two of them reached the server. The blank
    // one is not among them.
    EXPECT_EQ(server.count("/chat/friendApply.tio_x"), 2);
    ui.shoot("friends/add_friend");

    ui.click("聊天");
    waitForChat(1, "陈远");
}

TEST_F(FriendScreens, SearchesByTheEnterprisesRuleAndFallsBackOnTheDirectory) {
    // Has to be set before the directory is shown, because the switches are loaded there. It
    // changes what the search field asks for.
    config.switches["searchType"] = 2;
    showDirectory();
    ui.waitFor("发消息");
    // The question whether the two are friends fails once, so the answer on the page can come only
    // from the loaded directory.
    server.script("/chat/isFriend.tio_x").reply(Reply::fail("暂不可用"));
    // The query is the friend's id with spaces around it, and the page searches for it by itself,
    // without Return.
    ui.push(new AddFriendPage(*app.controller, {.initialQuery = QString(" %1 ").arg(chen), .autoSearch = true}));
    EXPECT_TRUE(ui.sees("已在联系人中"));

    search("输入用户账号", "chen");
    EXPECT_TRUE(ui.sees("当前搜索方式不支持该内容"));
    // A query that the rule does not allow shows a message and leaves the earlier result where it
    // was.
    EXPECT_TRUE(ui.has("陈远"));

    // Opened, as from the conversation list, with nothing to run once the conversation is open.
    ui.click("聊天");
    EXPECT_TRUE(ui.seesNo("输入用户账号"));
    EXPECT_EQ(app->activeChat().value().name(), "陈远");
}

TEST_F(FriendScreens, AcceptsOneRequestWithARemarkAndIgnoresAnother) {
    const auto [zhao, han] = receiveTwoRequests();
    showDirectory();
    // Both requests have to be counted by the client before the page is opened.
    waitUntil([&] { return app->friendApplyCount() == 2; });
    ui.click("新的朋友");
    EXPECT_TRUE(ui.sees("我是设计部的赵敏 · 待处理"));
    ui.shoot("friends/requests");

    // Each request has a button of this name, so it is picked by the row it stands in.
    ui.click(Target("同意").beside("赵敏"));
    ui.waitFor("同意“赵敏”的好友请求");
    // Return confirms the dialog. The remark is stored without the spaces around it.
    search("好友备注（选填）", " 敏姐 ");
    EXPECT_TRUE(ui.sees("已同意好友请求"));
    EXPECT_TRUE(ui.seesNo("赵敏"));
    EXPECT_EQ(chat.friends.friendship(me, zhao).remark, "敏姐");
    EXPECT_EQ(app->friendApplyCount(), 1);

    // The last request answered: one empty state, and the confirmation beside it.
    ui.click("忽略");
    EXPECT_TRUE(ui.sees("暂无好友请求"));
    EXPECT_EQ(ui.count("暂无好友请求"), 1);
    EXPECT_TRUE(ui.has("已忽略好友请求"));
    // Ignoring a request lowers the count just like accepting one, but makes no friendship.
    EXPECT_FALSE(chat.state.areFriends(me, han));
    EXPECT_EQ(app->friendApplyCount(), 0);
}

TEST_F(FriendScreens, WhatComesLateAboveMovesNoRequestUnderThePointer) {
    const Id han = receiveTwoRequests().second;
    showDirectory();
    ui.click("新的朋友");
    EXPECT_TRUE(ui.sees("你好 · 待处理"));

    // An error long enough to take two lines.
    const QString error = "服务暂不可用：好友服务正在维护，本次操作没有生效，请在几分钟后重新打开好友请求页面再试一次" +
                          QString(30, u'。');
    // Holds the request so that the pointer can move on to the other row before the error arrives.
    standin::Script& refused = server.script("/friend/ignoreApply.tio_x").reply(Reply::fail(error)).holdRequest();
    ui.click(Target("忽略").beside("赵敏"));
    waitUntil([&] { return refused.waiting() == 1; });
    // The pointer goes on to the next request while the first one's answer is under way.
    const QRect next = ui.rectOf(Target("忽略").beside("韩雪"));
    ui.hover(Target("忽略").beside("韩雪"));
    refused.release();
    ui.waitFor(error);
    EXPECT_EQ(ui.rectOf(Target("忽略").beside("韩雪")), next);

    // So does the curfew's notice, which comes with the client's switches and shows at the page's next change.
    chat.state.curfew.active = true;
    await(app->loadClientSwitches());
    // New switches alone do not redraw the page, so its next update is asked for here.
    ui.navigator().topPage()->requestSync();
    ui.waitFor(containing("（每日 23:00-06:00）"));
    EXPECT_EQ(ui.rectOf(Target("忽略").beside("韩雪")), next);

    // Clicks the place remembered from the start instead of looking the button up again. A row
    // that had moved would let the click land on the wrong request.
    ui.clickAt(next.center());
    EXPECT_TRUE(ui.sees("已忽略好友请求"));
    EXPECT_TRUE(ui.seesNo("韩雪"));
    EXPECT_TRUE(ui.has("赵敏"));
    EXPECT_FALSE(chat.state.areFriends(me, han));

    // Once the pointer has left the requests, what came above them shows.
    ui.hover("好友请求");
    EXPECT_TRUE(ui.sees(containing("（每日 23:00-06:00）")));
    ui.shoot("friends/requests_under_curfew");
}

TEST_F(FriendScreens, ALabelsFailedRefreshMovesNoFriendUnderThePointer) {
    showDirectory();
    ui.click("研发");
    ui.waitFor("研发(2)");
    // Remembered before the refresh, both to compare the row's place and to tap it later by
    // position.
    const QRect row = ui.rectOf("王思琪");
    ui.hover("王思琪");

    server.script(kLabelSearch).reply(Reply::fail("标签服务维护中"));
    ui.press(Qt::Key_F5);
    EXPECT_TRUE(ui.seesMessage("标签服务维护中"));
    EXPECT_EQ(ui.rectOf("王思琪"), row);
    EXPECT_TRUE(ui.has("陈远"));

    // The tap lands on the friend under the pointer; while their chat opens, the pointer leaves and the banner shows.
    standin::Script& opening = server.script("/chat/actChat").hold();
    // The tap goes to the remembered place, and the chat's reply is held so that the page is still
    // there when the pointer leaves the list.
    ui.clickAt(row.center());
    waitUntil([&] { return opening.waiting() == 1; });
    ui.hover("搜索标签内好友");
    EXPECT_TRUE(ui.sees("标签服务维护中"));
    // The banner takes its place above the first friend and does not cover the row.
    EXPECT_LT(ui.rectOf("标签服务维护中").bottom(), ui.rectOf("陈远").top());
    ui.shoot("friends/label_contacts_error");
    opening.release();
    waitForChat(1, "王思琪");
}

} // namespace
} // namespace quorvia::testing
