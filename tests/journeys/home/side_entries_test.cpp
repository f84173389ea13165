/*
 * Opens the screens that lie beside or over the home (mass sending, adding and creating groups,
 * reports, message search) and checks that each appears and leads back to where it was opened. The
 * fixture prepares one friend with a message and one shared group before the application starts,
 * and entering then signs in and loads the list. A test walks through the entries in one session,
 * so each step relies on the screen that the previous one left. The last test lays messages over
 * several pages in a small window and looks for controls beneath them.
 */
#include "features/home/ui/main_tab_page.h"
#include "shared/components/kit/navigation/message_bar.h"
#include "standin/chat/chat.h"
#include "standin/services/client_config.h"
#include "support/app/app_test.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::toUser;

class SideEntryScreens : public AppTest {
protected:
    // Runs after the members below are initialised, so both users exist. The data must be in place
    // before enter() loads it.
    SideEntryScreens() {
        server.family<standin::ClientConfig>().turn("isOpenCreateGroup", true);
        chat.say(chen, toUser(me), "下午的评审改到三点");
        chat.addGroup(me, {chen}, "产品组");
    }

    void enter() {
        startSignedIn(server.world().account(me));
        clock.advanceUntil([this] { return controller().connectionStatus() == ConnectionStatus::connected; });
        ui().click("刷新");
        waitUntil([this] { return controller().conversationsLoadedFromServer() && !controller().refreshing(); });
    }

    /// Waits for the screen, and leaves it again.
    void visit(const QString& seen) {
        EXPECT_TRUE(ui().sees(seen));
        ui().back();
        // Waits until the screen is gone, so that the next click meets the one beneath it.
        EXPECT_TRUE(ui().seesNo(seen));
    }

    ChatController& controller() const { return find<MainTabPage>()->controller(); }

    standin::Chat& chat = server.family<standin::Chat>();
    const Id me = chat.addUser("林晓");
    const Id chen = chat.addFriend(me, "陈远");
};

TEST_F(SideEntryScreens, EveryEntryOpensItsScreen) {
    enter();
    ui().click("群发");
    EXPECT_TRUE(ui().sees("按好友分组选择"));
    EXPECT_TRUE(ui().has("已选 0 / 1000 个对象"));
    ui().shoot("home/mass_send");
    // Mass sending opened from the rail is logged as a tab, so the test leaves it by choosing
    // another tab and not by going back.
    EXPECT_EQ(events("home.switch_tab").last()["targetId"].textOr(), "mass_send");

    ui().click("沟通");
    ui().select("更多", "添加群聊");
    visit("输入8位群号搜索并添加群聊");
    ui().select("更多", "创建群聊");
    visit("发起群聊");
    ui().rightClick("陈远");
    ui().click("投诉");
    visit("举报对象：陈远");

    ui().click("陈远");
    ui().click("搜索聊天记录");
    visit("输入关键词查找全部聊天记录");
    ui().click("举报");
    visit("举报对象：陈远");
    const QList<Json> reportOpened = events("chat.report_open");
    // Two report screens were opened, from the list and from the chat, but one event is expected.
    // The assertion also keeps first() from an empty list.
    ASSERT_EQ(reportOpened.size(), 1);
    EXPECT_EQ(reportOpened.first()["targetId"].textOr(), QString::number(chen));

    ui().click("联系人");
    ui().click("群发消息");
    visit("按好友分组选择");
    ui().click("我的群组");
    ui().click("创建");
    visit("发起群聊");
}

TEST_F(SideEntryScreens, AGroupCreatedFromTheContactsOpensOverThemAndBackLeadsThere) {
    enter();
    ui().click("联系人");
    ui().click("我的群组");
    ui().click("创建");
    ui().click("陈远");
    // The button counts the chosen friends, here one; the name is asked for after it.
    ui().click("创建(1)");
    ui().fill("不填则使用默认群名", "周会小组");
    ui().click("创建");
    EXPECT_TRUE(ui().seesNo("发起群聊"));
    EXPECT_TRUE(ui().sees("输入消息"));
    ASSERT_TRUE(controller().activeChat());
    EXPECT_EQ(controller().activeChat()->name(), "周会小组");
    ui().click("返回");
    EXPECT_TRUE(ui().seesNo("输入消息"));
    EXPECT_TRUE(ui().sees("我的群组"));
    // The chat opened over the contacts without a switch of tabs, so the last one logged is still
    // theirs.
    EXPECT_EQ(events("home.switch_tab").last()["targetId"].textOr(), "friends");
}

TEST_F(SideEntryScreens, AToastHidesNoControlOfTheHomeOrOfAFullWidthPage) {
    enter();
    ui().resize({900, 600});
    // Tries a short and a long message on the current page. The short one has 5 characters, under
    // the limit of 10, so its picture gets "_short" and does not overwrite the other.
    const auto toastHidesNothing = [&](const char* picture) {
        for (const QString& text :
             {u"已置顶聊天"_s,
              u"已置顶聊天。置顶的聊天排在会话列表的最前面，在会话上点右键，选择取消置顶，即可让它回到原来的位置"_s}) {
            ui::showMessage(&ui().window(), text);
            EXPECT_THAT(ui().controlsUnderMessage(), ::testing::IsEmpty()) << picture << " " << text.size();
            ui().shoot(QString::fromUtf8(picture) + (text.size() > 10 ? "" : "_short"), {900, 600});
            EXPECT_TRUE(ui().seesMessage(text));
        }
    };

    toastHidesNothing("home/toast_over_sessions");
    ui().rightClick("陈远");
    ui().click("置顶聊天");
    ui().waitFor("已置顶聊天");
    // This message comes from a real action, just after pinning has changed the list.
    EXPECT_THAT(ui().controlsUnderMessage(), ::testing::IsEmpty());
    ui().shoot("home/toast_after_pinning", {900, 600});
    EXPECT_TRUE(ui().seesMessage("已置顶聊天"));
    ui().click("陈远");
    ui().waitFor("输入消息");
    toastHidesNothing("home/toast_over_chat");
    ui().click("联系人");
    ui().click("我的群组");
    ui().click("创建");
    // The page must be up before messages are laid over it, or the check would look at the
    // contacts.
    ui().waitFor("搜索好友");
    toastHidesNothing("home/toast_over_create_group");
}

} // namespace
} // namespace quorvia::testing
