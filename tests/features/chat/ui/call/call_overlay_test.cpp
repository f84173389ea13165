/*
 * Drives voice and video calls between two devices on one test server, using the on-screen
 * controls of one and the controller of the other. A table test checks the status text first; the
 * fixture tests then share a fake host that grants or refuses permissions and a fake clock that
 * moves the call along. A step on one side reaches the other through the server, so the tests wait
 * for a call mode before they act on it. SetUp builds the chat page but leaves it to the test to
 * push it, alone or inside a frame.
 */
#include "core/platform/host_channel.h"
#include "features/chat/data/call/kiv_call_engine.h"
#include "features/chat/ui/call/call_overlay.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "shared/components/kit/controls/text_editor.h"
#include "support/chat_session/chat_device.h"
#include "support/host/fake_host.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::toUser;
using enum KivCallMode;

TEST(CallTexts, SayWhatTheCallIsDoing) {
    const auto state = [](KivCallMode mode, KivCallType type = KivCallType::audio, qint64 seconds = 0,
                          const QString& reason = {}) {
        return KivCallState{.mode = mode, .type = type, .reason = reason, .elapsedSeconds = seconds};
    };
    // 3725 s is 1 * 3600 + 2 * 60 + 5, so 01:02:05, while 59 s has no hours field. An ended call
    // shows its reason, or a general text when the reason is empty; idle shares that general text.
    const std::vector<std::pair<KivCallState, QString>> cases{
        {state(incoming, KivCallType::video), "视频来电"},
        {state(incoming), "语音来电"},
        {state(outgoing, KivCallType::video), "正在呼叫 · 视频通话"},
        {state(connecting), "正在接通"},
        {state(calling, KivCallType::audio, 0), "通话中 · 00:00"},
        {state(calling, KivCallType::audio, 59), "通话中 · 00:59"},
        {state(calling, KivCallType::video, 3725), "通话中 · 01:02:05"},
        {state(ended, KivCallType::audio, 40, "对方已挂断"), "对方已挂断"},
        {state(ended), "通话已结束"},
        {state(idle), "通话已结束"},
    };
    for (const auto& [call, text] : cases) {
        EXPECT_EQ(callStatusText(call), text);
    }
}

/// The user's window, and a peer whose window answers and places calls by itself.
class CallScreens : public ::testing::Test {
protected:
    // ChatPage is given the controller and no conversation, so openChat has to come before it; a
    // page made without an open chat is an empty one.
    void SetUp() override {
        callee.start();
        callee.open(toUser(me));
        app.start();
        app->openChat(app.chatWith(toUser(peer)));
        page = new ChatPage(*app.controller);
    }

    const KivCallState& peerCall() const { return callee->callState(); }
    // Moves the fake clock on until the callee's own state has the mode. Acting on the callee
    // sooner would meet a call that has not reached it yet.
    void waitUntilPeerIs(KivCallMode mode) {
        clock.advanceUntil([&] { return peerCall().mode == mode; }, 50ms, 30s);
    }
    void waitUntilIs(KivCallMode mode) {
        clock.advanceUntil([&] { return app->callState().mode == mode; }, 50ms, 30s);
    }
    QString draft() { return ui.window().findChild<ui::TextEditor*>()->text(); }

    // Members are built in this order: the connection needs the host, and the devices need the
    // server, the clock and the ids that chat hands out.
    FakeHost host;
    HostConnection connection{host};
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    ChatDevice app{server, clock, me};
    ChatDevice callee{server, clock, peer};
    UiDriver ui{QSize(900, 720)};
    ChatPage* page = nullptr;
};

TEST_F(CallScreens, CallsOnceAllowedThenShrinksRestoresMutesAndHangsUp) {
    host.desktop().microphoneAllowed = false;
    ui.push(page);
    ui.click("语音通话");
    ui.click("去开启权限");
    EXPECT_TRUE(ui.seesMessage("请在系统设置开启权限，返回后重新点击通话按钮"));
    // The refusal has to stop the call before it reaches the network: the mode is still idle and
    // the server has received no offer.
    EXPECT_EQ(app->callState().mode, idle);
    EXPECT_EQ(chat.gateway.received(me, standin::Command::SendOffer).size(), 0);

    // Granting the permission does not resume the earlier click, so the call button is clicked
    // again, as the message asked.
    host.desktop().microphoneAllowed = true;
    ui.click("语音通话");
    EXPECT_TRUE(ui.sees("正在呼叫 · 语音通话"));
    EXPECT_TRUE(ui.sees("取消"));
    ui.shoot("chat/call_outgoing");
    waitUntilPeerIs(incoming);
    await(callee->answerCall());
    waitUntilIs(calling);
    EXPECT_TRUE(ui.sees("挂断"));
    // The video call in the next test has this control; a voice call must not.
    EXPECT_EQ(ui.count("切换"), 0);
    // Call time runs on the fake clock, so three seconds advanced read as 00:03.
    clock.advance(3s);
    EXPECT_TRUE(ui.sees("通话中 · 00:03"));

    // Made small, the call leaves the chat usable beneath it.
    ui.click("缩小通话");
    EXPECT_TRUE(ui.sees("返回通话"));
    EXPECT_TRUE(ui.seesNo("挂断"));
    ui.shoot("chat/call_minimized");
    ui.click("输入消息");
    ui.type("稍等");
    EXPECT_EQ(draft(), "稍等");
    ui.click("返回通话");

    ui.click("静音");
    EXPECT_TRUE(ui.sees("开麦"));
    EXPECT_TRUE(app->callState().muted);
    ui.click("挂断");
    waitUntilPeerIs(ended);
    EXPECT_TRUE(ui.sees("已挂断"));
    // The ended call keeps its text on screen for a moment, then clears by itself and returns the
    // mode to idle.
    clock.advance(2s);
    EXPECT_TRUE(ui.seesNo("已挂断"));
    EXPECT_EQ(app->callState().mode, idle);

    // The call's record calls again, asking first for the microphone as the header does.
    host.desktop().microphoneAllowed = false;
    ui.click(containing("通话时长"));
    // Backing out of the prompt gives a different message from the one for going to the settings.
    ui.click("取消");
    EXPECT_TRUE(ui.seesMessage("未开启音视频权限，无法拨打或接听"));
    host.desktop().microphoneAllowed = true;
    ui.click(containing("通话时长"));
    EXPECT_TRUE(ui.sees("正在呼叫 · 语音通话"));
    waitUntilPeerIs(incoming);
    // This button is the overlay's, not the prompt's: the peer is still ringing, so the call is
    // cancelled rather than hung up.
    ui.click("取消");
    waitUntilPeerIs(ended);
}

TEST_F(CallScreens, AnswersAnIncomingVideoCallAndRejectsTheNext) {
    ui.push(page);
    await(callee->startCall(KivCallType::video));
    EXPECT_TRUE(ui.sees("视频来电"));
    EXPECT_TRUE(ui.sees("拒接"));
    // A ringing call can be neither shrunk nor muted before it is answered.
    EXPECT_EQ(ui.count("缩小通话"), 0);
    EXPECT_EQ(ui.count("静音"), 0);
    ui.shoot("chat/call_incoming");
    // Without the camera the call keeps ringing, unanswered.
    host.desktop().cameraAllowed = false;
    ui.click("接听");
    ui.click("取消");
    EXPECT_TRUE(ui.seesMessage("未开启音视频权限，无法拨打或接听"));
    // A second of clock time lets a mistaken answer or rejection arrive before both sides are
    // checked.
    clock.advance(1s);
    EXPECT_EQ(app->callState().mode, incoming);
    EXPECT_EQ(peerCall().mode, outgoing);
    EXPECT_TRUE(ui.sees("接听"));
    host.desktop().cameraAllowed = true;
    ui.click("接听");
    waitUntilIs(calling);
    for (const QString control : {"静音", "扩音", "关摄像", "切换", "挂断"}) {
        EXPECT_TRUE(ui.sees(control));
    }
    ui.click("关摄像");
    EXPECT_TRUE(ui.sees("开摄像"));
    // Frames are looked up by the remote uid in the call state. Waiting for one keeps the shot
    // from being taken before the peer's video is there.
    waitUntil([&] { return !app->callEngine().engine()->videoFrame(app->callState().remoteAgoraUid).isNull(); });
    ui.shoot("chat/call_video");
    ui.click("挂断");
    waitUntilPeerIs(ended);
    clock.advance(2s);
    waitUntilIs(idle);

    await(callee->startCall(KivCallType::video));
    ui.click("拒接");
    waitUntilPeerIs(ended);
    // The caller has its own wording for a rejection; the side that rejects reads 已拒接.
    EXPECT_EQ(peerCall().reason, "对方暂时不方便接听");
}

TEST_F(CallScreens, ShowsOneOverlayWhereAFrameAroundTheChatStacksItsOwn) {
    auto* frame = new ui::Page;
    // The page shows a call by itself in the tests above, and this frame lays a second overlay on
    // the same controller over it. The counts of one below hold while ringing, talking and
    // minimized.
    frame->setBody(ui::layers({{page}, {new KivCallOverlay(*app.controller)}}));
    ui.push(frame);
    await(callee->startCall(KivCallType::audio));
    EXPECT_TRUE(ui.sees("接听"));
    EXPECT_EQ(ui.count("接听"), 1);
    ui.click("接听");
    waitUntilIs(calling);
    EXPECT_EQ(ui.count("挂断"), 1);
    ui.click("缩小通话");
    EXPECT_EQ(ui.count("返回通话"), 1);
}

} // namespace
} // namespace quorvia::testing
