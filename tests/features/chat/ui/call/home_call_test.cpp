/*
 * Checks that a call placed from the home window's chat pane covers the whole frame as tabs change
 * and pages are pushed. The app runs signed in while the peer is a device driven through its
 * controller; both share the server and the clock.
 */
#include "features/home/ui/main_tab_page.h"
#include "support/app/app_test.h"
#include "support/chat_session/chat_device.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::toUser;
using enum KivCallMode;

class HomeCallScreens : public AppTest {
protected:
    // Looks the controller up through the home page, so call it after startSignedIn.
    ChatController& controller() const { return find<MainTabPage>()->controller(); }

    standin::Chat& chat = server.family<standin::Chat>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
};

TEST_F(HomeCallScreens, ACallCoversEveryTabOnceAndLetsTheRailThroughWhileSmall) {
    chat.say(peer, toUser(me), "方便通话吗");
    startSignedIn(server.world().account(me));
    clock.advanceUntil([this] { return controller().connectionStatus() == ConnectionStatus::connected; });
    ui().click("刷新");
    // The peer's row is clicked next, so the list must have come from the server first.
    waitUntil([this] { return controller().conversationsLoadedFromServer() && !controller().refreshing(); });
    ChatDevice callee{server, clock, peer};
    callee.start();
    ui().click("陈远");
    EXPECT_TRUE(ui().sees("方便通话吗"));

    ui().click("语音通话");
    EXPECT_TRUE(ui().sees("正在呼叫 · 语音通话"));
    clock.advanceUntil([&] { return callee->callState().mode == incoming; }, 50ms, 30s);
    // The chat in the pane stacks no second call over the frame's.
    ui().click("缩小通话");
    EXPECT_EQ(ui().count("返回通话"), 1);
    ui().shoot("home/call_minimized");

    // The rail beneath takes clicks, and the call stays over the other tab.
    ui().click("联系人");
    // The chat's text is gone, so the click did reach the rail.
    EXPECT_FALSE(ui().has("方便通话吗"));
    EXPECT_EQ(ui().count("返回通话"), 1);
    ui().click("返回通话");
    EXPECT_TRUE(ui().sees("取消"));
    await(callee->rejectCall());
    EXPECT_TRUE(ui().sees("对方暂时不方便接听"));
    clock.advance(2s);
    EXPECT_TRUE(ui().seesNo("对方暂时不方便接听"));

    // A call comes over a page pushed over the home, too.
    ui().click("沟通");
    ui().click("陈远");
    ui().click("聊天设置");
    ui().waitFor("修改备注名");
    // Receiving a call took no open chat on the callee's side; it opens one before placing its
    // own.
    callee.open(toUser(me));
    await(callee->startCall(KivCallType::audio));
    EXPECT_TRUE(ui().sees("语音来电"));
    EXPECT_EQ(ui().count("拒接"), 1);
    ui().click("拒接");
    EXPECT_TRUE(ui().sees("已拒接"));
    clock.advance(2s);
    // The settings page is back once the call clears: the call lay over it and did not replace it.
    EXPECT_TRUE(ui().sees("修改备注名"));
}

} // namespace
} // namespace quorvia::testing
