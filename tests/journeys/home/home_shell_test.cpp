#include "base/files.h"
#include "core/config/build_settings.h"
#include "features/home/ui/main_tab_page.h"
#include "standin/account/sign_in.h"
#include "standin/chat/chat.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "support/app/app_test.h"
#include "support/core/unwritable_preferences.h"
#include "support/environment.h"

#include <QDir>

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <ranges>

namespace quorvia::testing {
namespace {

using host_api::LifecycleState;
using standin::Id;
using standin::toUser;

class HomeScreens : public AppTest {
protected:
    /// Signs in, waits for the socket and loads the list.
    void enter(Id uid) {
        startSignedIn(server.world().account(uid));
        // Connecting depends on the clock, so it is advanced until the socket is up; messages said
        // before that would not arrive live.
        clock.advanceUntil([this] { return controller().connectionStatus() == ConnectionStatus::connected; });
        ui().click("刷新");
        // Both conditions are needed: the list must have come from the server, and the refresh
        // just clicked must be over, so that it cannot change the list under a test.
        waitUntil([this] { return controller().conversationsLoadedFromServer() && !controller().refreshing(); });
    }
    void openProfileTab() {
        ui().click("我的");
        // The entry comes late and moves those below it.
        ui().waitFor("品牌账号授权");
    }
    // Looked up afresh on each call, because a sign-out removes the page and a new sign-in brings
    // another. Call it only while the home shows: the lookup gives null otherwise.
    ChatController& controller() const { return find<MainTabPage>()->controller(); }
    qsizetype hostCalls(const QString& method) const {
        return std::ranges::count(host.calls(), method,
                                  [](const FakeHost::RecordedCall& made) { return made.call.method; });
    }
    // Returns once the unread total has risen. A message that does not count as unread, as in a
    // conversation being read, would leave it waiting.
    void receive(Id sender, Id receiver, const QString& text) {
        const qint64 before = controller().totalUnread();
        chat.say(sender, toUser(receiver), text);
        clock.advanceUntil([&] { return controller().totalUnread() > before; }, 20ms);
        ui().settle();
    }

    standin::Chat& chat = server.family<standin::Chat>();
};

TEST_F(HomeScreens, ShowsASeededEnterprise) {
    standin::seedEnterprise(chat);
    enter(standin::kFirstDemoUid);
    EXPECT_TRUE(ui().sees("选择一个会话开始沟通"));
    EXPECT_EQ(ui().rectOf("会话列表").width(), 380);
    // The empty pane reaches from 88 + 380 = 468 to 1280, so its centre is at 874. Dividing by 10
    // compares 87 with 87 and lets the centre lie anywhere from 870 to 879.
    EXPECT_EQ(ui().rectOf("选择一个会话开始沟通").center().x() / 10, (88 + 380 + 1280) / 2 / 10);
    ui().shoot("home/sessions");
    ui().resize({900, 600});
    // The list gives up 50 pixels in the small window.
    EXPECT_EQ(ui().rectOf("会话列表").width(), 330);
    ui().shoot("home/sessions_small", {900, 600});
    ui().resize({1280, 720});

    ui().click("联系人");
    EXPECT_FALSE(ui().has("会话列表"));
    ui().shoot("home/contacts");
    ui().click("我的");
    ui().shoot("home/mine");
    ui().click("点击查看我的二维码和 UID");
    ui().shoot("home/identity");
    // Only "联系人" and "我的" count as switches; neither the tab shown at the start nor the identity
    // screen adds one.
    EXPECT_EQ(events("home.switch_tab").size(), 2);
}

TEST_F(HomeScreens, OpensConversationsBesideTheList) {
    const Id me = chat.addUser("林晓");
    const Id first = chat.addFriend(me, "陈远");
    const Id second = chat.addFriend(me, "苏晴");
    chat.sayMany(first, toUser(me), 2);
    chat.say(second, toUser(me), "排期发你了，请查收");
    enter(me);
    ui().click("陈远");
    EXPECT_TRUE(ui().sees("消息 1"));
    // Left unsent on purpose. Were it carried over to the next conversation, the message stored
    // there would not equal the reply exactly.
    ui().commit("只给陈远的草稿");

    ui().click("苏晴");
    EXPECT_TRUE(ui().seesNo("消息 1"));
    ui().commit("收到，下午回复你");
    ui().press(Qt::Key_Return);
    EXPECT_TRUE(ui().sees("未读"));
    EXPECT_EQ(chat.messages(me, toUser(second)).last().content, "收到，下午回复你");
    ui().shoot("home/chat");
    ui().resize({900, 600});
    ui().shoot("home/chat_small", {900, 600});
    // Escape closes the open conversation and brings back the empty pane.
    ui().press(Qt::Key_Escape);
    EXPECT_TRUE(ui().sees("选择一个会话开始沟通"));

    ui().click("联系人");
    ui().click("陈远");
    ui().click("发消息");
    EXPECT_TRUE(ui().sees("消息 1"));
}

TEST_F(HomeScreens, CountsMessagesAndAnnouncesThemOnlyWhileTheWindowIsAway) {
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    chat.connections.onlineWithoutClient.insert(peer);
    enter(me);
    // Loading the list may already have told the host a count, so the test measures from here and
    // expects exactly one more call.
    const qsizetype updates = hostCalls("setUnread");
    receive(peer, me, "在吗");
    EXPECT_TRUE(ui().sees("沟通 (1)"));
    EXPECT_EQ(ui().widget("沟通")->accessibleDescription(), "1");
    EXPECT_EQ(hostCalls("setUnread"), updates + 1);
    EXPECT_EQ(hostCalls("showNotification"), 0);

    application().setLifecycleState(LifecycleState::hidden);
    // Without a call, a hidden window lets its socket go. The test waits for the server to notice,
    // so that the reconnection below is a real one.
    waitUntil([&] { return !chat.isOnline(me); });
    application().setLifecycleState(LifecycleState::resumed);
    clock.advanceUntil([this] { return controller().connectionStatus() == ConnectionStatus::connected; });

    // A call keeps the socket open in the background.
    chat.calls.invite({.uid = peer}, me, standin::chat::CallType::Audio);
    // The client must know of the call before the window is hidden, or the socket would close as
    // it did above and the message would never arrive.
    waitUntil([this] { return controller().callState().active(); });
    application().setLifecycleState(LifecycleState::hidden);
    receive(peer, me, "请接电话");
    // Counted from the start of the test: the message read in the open window and the incoming
    // call add nothing.
    EXPECT_EQ(hostCalls("showNotification"), 1);
}

TEST_F(HomeScreens, TheTrayForgetsTheCountOfASessionThatEnded) {
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    const Id next = chat.addUser("苏晴");
    chat.sayMany(chat.addFriend(next, "周宁"), toUser(next), 2);
    chat.connections.onlineWithoutClient.insert(peer);
    // The count the host was told last, found by searching its calls from the newest back. The -1
    // for no call at all keeps that apart from a count of 0 that was really sent.
    const auto shownCount = [this] {
        const auto last = std::ranges::find(host.calls() | std::views::reverse, "setUnread",
                                            [](const FakeHost::RecordedCall& made) { return made.call.method; });
        return last == host.calls().rend() ? -1 : last->call.argument<std::int64_t>("unread", -1);
    };
    // Three ways to lose a session, each run from a fresh sign-in. The name goes into the trace,
    // so a failure tells which one it was.
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"sign-out", [this] { await(appState().logout()); }},
        {"expiry",
         [this, me] {
             server.world().endSessionsOf(me);
             await(appState().confirmAndHandleSessionExpired());
         }},
        {"removed enterprise", [this] { await(appState().clearEnterprise()); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        enter(me);
        receive(peer, me, "在吗");
        // Without a positive count first, the 0 expected below would prove nothing.
        ASSERT_GT(shownCount(), 0);
        end();
        waitUntil([this] { return find<MainTabPage>() == nullptr; });
        EXPECT_EQ(shownCount(), 0);
    }

    // Clearing the count must not silence the next session: the other account has two unread
    // messages waiting, and the tray has to come to show 2.
    enter(me);
    signOut();
    signIn(server.world().account(next));
    clock.advanceUntil([&] { return shownCount() == 2; });
}

TEST_F(HomeScreens, AnExpiredSessionLeavesOnlyTheSignInPage) {
    const Id me = chat.addUser("林晓");
    enter(me);
    // Puts a page on top of the home, so that the expiry has more than the home itself to remove.
    ui().select("更多", "添加好友");
    ui().waitFor("返回");
    server.world().endSessionsOf(me);
    EXPECT_TRUE(await(appState().confirmAndHandleSessionExpired()));
    EXPECT_TRUE(ui().sees("验证码登录"));
    EXPECT_EQ(ui().navigator().routes().size(), 1);
    EXPECT_EQ(find<MainTabPage>(), nullptr);
}

TEST_F(HomeScreens, AnExpiredSessionAlsoClosesTheDialogOfAList) {
    const Id me = chat.addUser("林晓");
    chat.say(chat.addFriend(me, "陈远"), toUser(me), "你好");
    enter(me);
    ui().rightClick("陈远");
    ui().click("删除聊天");
    // The dialog has to be open when the session ends; the single route counted at the end shows
    // that it went too.
    ui().waitFor("同时删除聊天记录");
    server.world().endSessionsOf(me);
    EXPECT_TRUE(await(appState().confirmAndHandleSessionExpired()));
    EXPECT_TRUE(ui().sees("验证码登录"));
    EXPECT_EQ(ui().navigator().routes().size(), 1);
}

TEST_F(HomeScreens, SigningOutLeadsToTheSignInPageAndIsLogged) {
    enter(chat.addUser("林晓"));
    openProfileTab();
    ui().click("退出登录");
    ui().click("确认退出");
    EXPECT_TRUE(ui().sees("验证码登录"));
    EXPECT_EQ(find<MainTabPage>(), nullptr);
    // The log entries may come after the page has changed, hence a wait instead of a plain
    // comparison.
    waitUntil([] { return events("account.logout").size() == 2; });
}

TEST_F(HomeScreens, SigningOutFromASilentServerShowsItIsUnderWayAndTheSignInPageCatchesUp) {
    enter(chat.addUser("林晓"));
    openProfileTab();
    // Both paths stay unanswered until their scripts are cancelled, however often the client asks.
    standin::Script& silentSignOut = server.script("/logout.tio_x").hold().always();
    standin::Script& silentLookup = server.script("/api/company/searchById").hold().always();
    ui().click("退出登录");
    ui().click("确认退出");
    waitUntil([&] { return silentSignOut.waiting() == 1; });
    EXPECT_TRUE(ui().sees("正在退出登录"));
    // The entry is disabled while it reports progress, so a second press cannot start another
    // sign-out.
    EXPECT_FALSE(ui().isEnabled("正在退出登录"));
    ui().shoot("home/signing_out");

    // The server is still silent here, so it is the client that gives up waiting and ends the
    // session on its own.
    clock.advanceUntil([this] { return find<MainTabPage>() == nullptr && !appState().session(); });
    // The sign-in page's lookup of the enterprise fails too.
    clock.advanceUntil([&] { return silentLookup.hits() > 0; });
    clock.advance(10s);

    // The server answers again.
    silentSignOut.cancel();
    silentLookup.cancel();
    // Nothing is clicked: within a minute on the clock the page must ask again by itself and then
    // offer its sign-in.
    clock.advanceUntil([this] { return ui().has("验证码登录"); }, 1s, 1min);
}

// The disk takes the sign-out once it has room again; the user is not held signed in meanwhile.
TEST_F(HomeScreens, ASignOutOnAFullDiskSignsOutAndIsWrittenOnceThereIsRoom) {
    enter(chat.addUser("林晓"));
    openProfileTab();
    // Writing fails for as long as this object lives. The optional lets the test end that midway,
    // and the path is copied first because it is needed afterwards.
    std::optional<UnwritablePreferences> full(std::in_place);
    const QString path = full->path();
    ui().click("退出登录");
    ui().click("确认退出");
    EXPECT_TRUE(ui().seesMessage(u"无法写入数据文件夹 %1，请确认它可以写入且磁盘仍有空间"_s.arg(
        QDir::toNativeSeparators(BuildSettings::current().supportFolder))));
    EXPECT_TRUE(ui().sees("请输入账号"));
    EXPECT_EQ(find<MainTabPage>(), nullptr);
    // The failed write is reported, yet the session in memory ends all the same.
    EXPECT_FALSE(appState().session());

    full.reset();
    // Quitting comes before reading, so that the outstanding write is done and the file is final.
    // The new start then has only that file to go by.
    quit();
    const QByteArray stored = readFile(path);
    EXPECT_FALSE(stored.contains("kiv.session"));
    EXPECT_FALSE(stored.contains("kiv.cookie"));
    start();
    EXPECT_FALSE(appState().session());
}

// Switching accounts is a sign-out too, and shows on the entry that was tapped.
TEST_F(HomeScreens, SwitchingAccountsShowsItIsUnderWayOnItsOwnEntry) {
    enter(chat.addUser("林晓"));
    openProfileTab();
    standin::Script& silentSignOut = server.script("/logout.tio_x").hold().always();
    ui().click("切换账号");
    ui().click("确认退出");
    waitUntil([&] { return silentSignOut.waiting() == 1; });
    EXPECT_TRUE(ui().sees("正在切换账号"));
    EXPECT_FALSE(ui().isEnabled("正在切换账号"));
    // Both entries are disabled, but only the tapped one changes its label.
    EXPECT_FALSE(ui().has("正在退出登录"));
    EXPECT_FALSE(ui().isEnabled("退出登录"));
    ui().shoot("home/switching_account");
    clock.advanceUntil([this] { return find<MainTabPage>() == nullptr; });
}

// A switch that the user called off leaves a later sign-out on the entry of signing out.
TEST_F(HomeScreens, ASwitchOfAccountsCalledOffLeavesALaterSignOutOnItsOwnEntry) {
    enter(chat.addUser("林晓"));
    openProfileTab();
    ui().click("切换账号");
    ui().click("取消");
    standin::Script& silentSignOut = server.script("/logout.tio_x").hold().always();
    // Signs out past the page, so no tap says which entry is meant; a switch still remembered from
    // before "取消" would show up on the wrong one.
    appState().logout().ignoreFailure();
    waitUntil([&] { return silentSignOut.waiting() == 1; });
    EXPECT_TRUE(ui().sees("正在退出登录"));
    EXPECT_FALSE(ui().has("正在切换账号"));
    clock.advanceUntil([this] { return find<MainTabPage>() == nullptr; });
}

// The end of the program, as the host runs it: the server is told before the process ends.
TEST_F(HomeScreens, TheEndClosesTheImSocketWithACloseFrame) {
    const Id me = chat.addUser("林晓");
    enter(me);
    // Taken while the user is online; the closed socket is asked for its code and reason
    // afterwards.
    const standin::Socket& socket = chat.socketOf(me);
    application().setLifecycleState(LifecycleState::detached);
    bool finished = false;
    application().finishPendingWrites([&finished] { finished = true; });
    clock.advanceUntil([&finished] { return finished; });
    EXPECT_FALSE(socket.isOpen());
    // 1000 is the WebSocket code for a normal closure, which a connection that merely dropped
    // would not carry.
    EXPECT_EQ(socket.closeCode(), 1000);
    EXPECT_EQ(socket.closeReason(), QString("client closed"));
}

TEST_F(HomeScreens, TheEndWaitsForTheAnswerToItsCloseFrameButNotLong) {
    const Id me = chat.addUser("林晓");
    enter(me);
    // The server no longer reads, so the client's close frame gets no answer.
    chat.socketOf(me).stopReading();
    application().setLifecycleState(LifecycleState::detached);
    bool finished = false;
    application().finishPendingWrites([&finished] { finished = true; });
    clock.advance(500ms);
    EXPECT_FALSE(finished);
    // Together with the 500 ms above, the end has to come between half a second and a second and a
    // half after it was asked for.
    clock.advanceUntil([&finished] { return finished; }, 100ms, 1s);
}

// A server that ends the session closes the socket itself; one that fails the sign-out hears it from the client.
TEST_F(HomeScreens, ASignOutThatTheServerFailsStillClosesTheImSocketWithACloseFrame) {
    const Id me = chat.addUser("林晓");
    enter(me);
    const standin::Socket& socket = chat.socketOf(me);
    // The refusal leaves the session alive on the server, so the close has to come from the
    // client, as the reason below confirms.
    server.script("/logout.tio_x").reply(standin::Reply::fail("服务繁忙"));
    await(appState().logout());
    waitUntil([&socket] { return !socket.isOpen(); });
    EXPECT_EQ(socket.closeReason(), QString("client closed"));
}

TEST_F(HomeScreens, CancellingTheAccountLeadsToTheSignInPage) {
    // With the SMS step off, the two confirmations are all that cancelling takes.
    server.family<standin::SignIn>().cancellationNeedsSms = false;
    enter(chat.addUser("林晓"));
    openProfileTab();
    ui().click("注销账号");
    ui().click("确认注销账号");
    ui().click("继续注销");
    EXPECT_TRUE(ui().sees("验证码登录"));
    EXPECT_EQ(ui().navigator().routes().size(), 1);
}

TEST_F(HomeScreens, AFriendIsOpenedFromTheContactsAndFromASearch) {
    const Id me = chat.addUser("林晓");
    chat.addFriend(me, "陈远");
    chat.addFriend(me, "王思琪");
    enter(me);
    ui().click("联系人");
    ui().waitFor("发消息");
    // The name is read from the loaded list, so the test does not rely on the order in which
    // contacts are sorted.
    const QString second = controller().contacts().last().name;
    ui().doubleClick(second);
    EXPECT_TRUE(ui().seesNo("通讯录"));
    EXPECT_TRUE(ui().isChecked("沟通"));
    EXPECT_EQ(controller().activeChat().value().name(), second);

    ui().select("更多", "添加好友");
    ui().fill("输入用户账号或昵称", "陈远");
    ui().click("搜索");
    // Collects errors from here on. Opening the chat also closes the search page that asked for
    // it, and that must not raise one.
    const ExpectedErrors failures;
    ui().click("聊天");
    EXPECT_TRUE(ui().seesNo("查找Quorvia联系人"));
    EXPECT_EQ(controller().activeChat().value().name(), "陈远");
    EXPECT_THAT(failures.texts(), ::testing::IsEmpty());
}

TEST_F(HomeScreens, TheProfileTabChecksForUpdatesAndTellsOfAWindowThatDidNotOpen) {
    enter(chat.addUser("林晓"));
    openProfileTab();
    ui().click("检查更新");
    EXPECT_TRUE(ui().seesMessage(containing("当前已是最新版本")));
    host.script("launchNewAccount", [](const host_api::MethodCall&) {
        return host_api::Error{"launch_failed", "Windows could not start the program"};
    });
    ui().click("新增账号窗口");
    // Only the beginning is compared, as the rest of the message depends on the host's error.
    EXPECT_TRUE(ui().seesMessage(containing("打开新账号窗口失败：")));
}

TEST_F(HomeScreens, TheRailsButtonsTellHowTheyEnded) {
    enter(chat.addUser("林晓"));
    ui().click("报错包");
    EXPECT_TRUE(ui().seesMessage("当前窗口没有待下载报错包"));
    ui().click("新开 PC");
    EXPECT_TRUE(ui().seesMessage("已打开新的独立 PC 窗口"));
    // Scripted only now, so the first click met the host's ordinary answer and the same button
    // shows both endings.
    host.script("launchNewAccount", [](const host_api::MethodCall&) {
        return host_api::Error{"launch_failed", "Windows could not start the program"};
    });
    ui().click("新开 PC");
    EXPECT_TRUE(ui().seesMessage(containing("打开新的 PC 窗口失败：")));
}

} // namespace
} // namespace quorvia::testing
