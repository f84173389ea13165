#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/side/create_group_page.h"
#include "features/chat/ui/side/group_search_page.h"
#include "side_fixture.h"

namespace quorvia::testing {
namespace {

const QString kCreate = "/chat/createGroup.tio_x";
const QString kFind = "/group/searchByGroupNo.tio_x";

class GroupEntryScreens : public SideScreens {
protected:
    // The switch has to be set before its load is awaited, or the page would act on the old value.
    // A test that flips it later must load the switches again.
    void start(bool mayCreate = true) {
        config.turn("isOpenCreateGroup", mayCreate);
        app.start();
        await(app->loadClientSwitches());
    }

    int openedChats = 0;
    // Handed to the search page, which runs it when it opens a chat. The count tells a row that
    // opened from one that ignored the click.
    const ui::Action countOpened = [this] { ++openedChats; };
};

TEST_F(GroupEntryScreens, CreatesAGroupFromFilteredFriendsAndLandsInItsChat) {
    const standin::Id chenJie = chat.addFriend(me, "Chen Jie");
    // always() keeps the friend list failing until cancel(), so the retry further down succeeds
    // because the outage is over and not because a single failure was used up.
    standin::Script& outage = server.script("/chat/mailList").reply(standin::Reply::fail("通讯录维护中")).always();
    start(false);
    // A page underneath gives the back button somewhere to land, which the end of the test checks.
    ui.show(new ui::Page)->setTitle("通讯录");
    const auto closed = ui.push(new CreateGroupPage(*app.controller), "create_group");
    EXPECT_TRUE(ui.sees("通讯录维护中"));
    EXPECT_TRUE(ui.has("暂无可选择好友"));
    outage.cancel();
    ui.click("重试");
    EXPECT_TRUE(ui.sees("王思琪"));
    EXPECT_TRUE(ui.seesNo("通讯录维护中"));
    ui.click("创建群聊");
    EXPECT_TRUE(ui.seesMessage("请选择至少一位好友"));
    EXPECT_EQ(server.count(kCreate), 0);

    // The filter ignores case and goes by the name as written: "CHEN" finds Chen Jie but not 陈远.
    ui.fill("搜索好友", "CHEN");
    EXPECT_TRUE(ui.sees("Chen Jie"));
    EXPECT_FALSE(ui.has("陈远"));
    // The last three digits of a uid find a friend too. Each new filter hides friends ticked
    // earlier, so the count of 3 shows that ticks outlive the filter.
    ui.fill("搜索好友", QString::number(wang).right(3));
    ui.click("王思琪");
    ui.fill("搜索好友", "Chen");
    ui.click("Chen Jie");
    ui.fill("搜索好友", "陈");
    ui.click("陈远");
    EXPECT_TRUE(ui.sees("已选择 3 位好友"));
    // This clears the search text and not the ticks: the button still reads 创建(3) afterwards.
    ui.click("清空");
    EXPECT_TRUE(ui.sees("Chen Jie"));
    ui.shoot("chat_side/create_group");

    ui.click("创建(3)");
    ui.click("取消");
    EXPECT_TRUE(ui.sees("创建(3)"));
    // The switch is still off from start(false), so confirming is refused, and the page stays open
    // with its three ticks.
    ui.click("创建(3)");
    ui.click("创建");
    EXPECT_TRUE(ui.seesMessage("企业管理员已关闭创建群聊功能"));
    EXPECT_TRUE(ui.has("已选择 3 位好友"));

    config.turn("isOpenCreateGroup", true);
    await(app->loadClientSwitches());
    ui.click("创建(3)");
    // The field holds 24 characters, so the last of the 25 is cut off.
    ui.fill("不填则使用默认群名", QString(25, QChar(u'名')));
    EXPECT_EQ(ui.textOf("不填则使用默认群名").size(), 24);
    ui.fill("不填则使用默认群名", "   ");
    ui.click("创建");
    await(closed);
    // One request in all, so the attempt made while the switch was off did not reach the server.
    ASSERT_EQ(server.count(kCreate), 1);
    const standin::Fields form = server.requests(kCreate).first().form;
    EXPECT_FALSE(form.contains("name")) << "blanks leave the name to the server";
    QStringList listed;
    for (const KivContact& contact : app->contacts()) {
        listed.append(contact.uid);
    }
    const QStringList ticked{QString::number(wang), QString::number(chenJie), QString::number(chen)};
    // If both orders happened to agree, the next check could not tell which of them the page used.
    ASSERT_NE(listed, ticked);
    EXPECT_EQ(form["uidList"], listed.join(",")) << "in the directory's order, not the order of the ticks";

    // The page gave its place to the new group's chat, and back leads to where the creation began.
    ASSERT_TRUE(app->activeChat());
    EXPECT_TRUE(app->activeChat()->isGroup());
    EXPECT_NE(dynamic_cast<ChatPage*>(ui.navigator().topPage()), nullptr);
    EXPECT_TRUE(ui.sees(app->activeChat()->name()));
    ui.shoot("chat_side/created_group_chat");
    ui.click("返回");
    EXPECT_TRUE(ui.sees("通讯录"));
    EXPECT_TRUE(ui.seesNo("发起群聊"));
    // The top page is also the bottom one, so neither the create page nor the chat is left on the
    // stack.
    EXPECT_EQ(ui.navigator().topPage(), ui.navigator().routes().front());
}

TEST_F(GroupEntryScreens, FindsAGroupByNumberAppliesAndOpensItOnceAMember) {
    const standin::Id zhao = chat.addUser("赵敏");
    standin::chat::Group& club = chat.addGroup(zhao, {}, "读书会");
    // With review on, applying leaves the user waiting instead of making them a member at once.
    club.joinNeedsReview = true;
    start();
    const auto closed = ui.push(new GroupSearchPage(*app.controller, countOpened), "group_search");
    EXPECT_TRUE(ui.sees("输入8位群号搜索并添加群聊"));
    // One digit short, one too many, and eight characters with a letter among them.
    for (const QString& refused : {QString("1234567"), QString("123456789"), club.number.left(7) + "a"}) {
        ui.fill("输入8位群号", refused);
        ui.press(Qt::Key_Return);
        EXPECT_TRUE(ui.sees("请输入8位群号")) << refused.toStdString();
    }
    ui.fill("输入8位群号", "99999999");
    ui.click("搜索");
    EXPECT_TRUE(ui.sees("没有找到该群聊"));
    EXPECT_TRUE(ui.has("输入8位群号搜索并添加群聊"));
    // The single request is the one for 99999999; the three malformed numbers were stopped before
    // sending.
    EXPECT_EQ(server.count(kFind), 1);

    // Blanks around the number are dropped before its length is judged.
    ui.fill("输入8位群号", "  " + club.number + " ");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("读书会"));
    EXPECT_TRUE(ui.has("群号 " + club.number + " · 1人"));
    ui.click("读书会");
    EXPECT_EQ(openedChats, 0) << "only a member's row opens";

    ui.click("申请加入");
    EXPECT_TRUE(ui.sees("申请加入“读书会”"));
    EXPECT_EQ(ui.textOf("入群申请说明"), "我是林晓");
    // An emptied explanation is sent as empty; the prefilled text does not come back in its place.
    ui.fill("入群申请说明", "");
    ui.click("提交");
    EXPECT_TRUE(ui.sees("入群请求已提交，开启审核的群需管理员通过"));
    EXPECT_TRUE(ui.sees("待审核"));
    const standin::Fields application = server.requests("/group/applyJoinGroup.tio_x").first().form;
    EXPECT_EQ(application["applymsg"], "");
    EXPECT_EQ(application["applyType"], "2");
    ui.shoot("chat_side/group_search");

    // The membership changes on the server alone, so the page has to search again. The old row
    // shows the same name, which is why the wait is for the count of 2.
    chat.groups.invite(club, zhao, {me});
    ui.click("搜索");
    ui.waitFor("群号 " + club.number + " · 2人");
    ui.click("读书会");
    await(closed);
    EXPECT_EQ(openedChats, 1);
    EXPECT_EQ(app->activeChat().value().name(), "读书会");
}

TEST_F(GroupEntryScreens, AnOvertakenSearchNeverOverwritesTheNewerAnswer) {
    const standin::Id zhao = chat.addUser("赵敏");
    const standin::chat::Group& club = chat.addGroup(zhao, {}, "读书会");
    const standin::chat::Group& runners = chat.addGroup(zhao, {}, "跑步群");
    start();
    ui.push(new GroupSearchPage(*app.controller, countOpened), "group_search");
    standin::Script& slow = server.script(kFind).hold();
    ui.fill("输入8位群号", club.number);
    ui.press(Qt::Key_Return);
    // The first search must be the one held before the second is sent, or the wrong answer could
    // be delayed.
    waitUntil([&] { return slow.waiting() == 1; });
    ui.fill("输入8位群号", runners.number);
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("跑步群"));
    EXPECT_TRUE(ui.isEnabled("申请加入")) << "the newest answer ends the wait";

    slow.release();
    // Gives the late answer time to arrive; checking at once would pass even if it were about to
    // replace the newer one.
    settle();
    EXPECT_FALSE(ui.has("读书会"));
    EXPECT_TRUE(ui.has("群号 " + runners.number + " · 1人"));
}

} // namespace
} // namespace quorvia::testing
