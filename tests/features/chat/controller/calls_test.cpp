/*
 * Plays voice and video calls between chat windows on one test server and checks state, wording
 * and media calls on both sides. Each `Phone` joins a window to a fake media engine whose signals
 * the tests emit themselves, and a shared fake clock decides when timers run out. `ring` takes a
 * call as far as the callee's incoming state, and `connectCall` takes it on until both sides are
 * in the call. Actions of one side reach the other through the server, so a test waits for a mode
 * or a round trip before it looks at the far side.
 */
#include "controller_fixture.h"
#include "core/network/api_errors.h"
#include "core/platform/host_channel.h"
#include "features/chat/data/controller/calls/call_texts.h"
#include "support/chat/fake_rtc_engine.h"
#include "support/host/fake_host.h"

#include <memory>

namespace quorvia::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;
using enum KivCallMode;

/// A started window with a fake media engine.
struct Phone {
    Phone(standin::Server& server, FakeClock& clock, Id uid)
        : device(server, clock, uid,
                 [this](ChatController::Setup& setup) { setup.createRtcEngine = [fake = engine] { return fake; }; }) {
        device.start();
    }

    ChatController* operator->() const { return device.operator->(); }
    const KivCallState& call() const { return device->callState(); }
    void waitFor(KivCallMode mode) const {
        waitUntil([&] { return call().mode == mode; });
    }
    // The entries carry the arguments of the call too, so tests can filter them further, by
    // channel or by "no camera".
    QStringList joins() const { return engine->calls.filter("joinChannel"); }

    // Must stay declared before `device`: members are built in that order, and the setup given to
    // `device` copies this pointer. Sharing ownership also lets a test read `calls` after the
    // controller is gone.
    std::shared_ptr<FakeRtcEngine> engine = std::make_shared<FakeRtcEngine>();
    ChatDevice device;
};

class CallsTest : public ControllerTest {
protected:
    // Returns once the callee shows the incoming call, so a test can answer, reject or cancel at
    // once.
    void ring(KivCallType type = KivCallType::audio) {
        caller.device.open(toUser(peer));
        await(caller->startCall(type));
        callee.waitFor(incoming);
    }

    void connectCall() {
        ring();
        await(callee->answerCall());
        // The caller joins only after the answer has come through the server, so its join must be
        // awaited before the engines report success.
        waitUntil([&] { return !caller.joins().isEmpty(); });
        for (const Phone* phone : {&caller, &callee}) {
            emit phone->engine->joinChannelSuccess();
            // Each engine reports the other party: the caller sees `peer` arrive and the callee
            // sees `me`.
            emit phone->engine->userJoined(phone == &caller ? peer : me);
        }
        caller.device.roundTrip();
        callee.device.roundTrip();
    }

    qsizetype sent(Id uid, Command command) { return chat.gateway.received(uid, command).size(); }

    // The host and its connection are declared before the phones, so they exist when the windows
    // start and outlive them on teardown.
    FakeHost host;
    HostConnection connection{host};
    Phone caller{server, clock, me};
    Phone callee{server, clock, peer};
};

TEST_F(CallsTest, BothSidesMeetInOneChannelSignalOnceAndHangUp) {
    connectCall();
    EXPECT_EQ(callee.call().peerName, "林晓");
    for (const Phone* phone : {&caller, &callee}) {
        EXPECT_EQ(phone->call().mode, calling);
        // The channel name contains the caller's id followed by the callee's, and each side joins
        // just once.
        EXPECT_THAT(phone->joins().filter(text(me) + text(peer)), SizeIs(1));
    }
    // The caller makes the offer and the callee the answer. A count above one would mean that
    // repeated engine or server events start the signalling again.
    EXPECT_EQ(sent(me, Command::SendOffer), 1);
    EXPECT_EQ(sent(peer, Command::SendAnswer), 1);
    clock.advance(3s);
    EXPECT_EQ(caller.call().elapsedSeconds, 3);

    await(caller->endCurrentCall());
    callee.waitFor(ended);
    EXPECT_EQ(caller.call().reason, "已挂断");
    EXPECT_EQ(callee.call().reason, "通话已结束");
    EXPECT_THAT(callee.engine->calls, Contains("leaveChannel"));
    // The ended display stays for a while and then gives way to the default state, which must hold
    // nothing of the old call.
    clock.advance(1800ms);
    EXPECT_EQ(caller.call(), KivCallState());
}

TEST_F(CallsTest, ARejectedCallAndACancelledOneEndOnBothSides) {
    ring();
    await(callee->rejectCall());
    caller.waitFor(ended);
    EXPECT_EQ(callee.call().reason, "已拒接");
    EXPECT_EQ(caller.call().reason, "对方暂时不方便接听");

    // The timer of the ended display must not reset the call that took its place.
    ring();
    // Two seconds is longer than the 1800 ms after which an ended display is gone, so a leftover
    // timer would fire here.
    clock.advance(2s);
    EXPECT_EQ(callee.call().mode, incoming);
    await(caller->endCurrentCall());
    callee.waitFor(ended);
    EXPECT_EQ(caller.call().reason, "已取消");
    EXPECT_EQ(callee.call().reason, "对方已取消");
}

TEST_F(CallsTest, OtherCallsLeaveTheCurrentOneAlone) {
    connectCall();
    Phone third{server, clock, chat.addFriend(peer, "周宁")};
    third.device.open(toUser(peer));
    await(third->startCall(KivCallType::audio));
    third.waitFor(ended);
    EXPECT_EQ(third.call().reason, "对方正在通话");

    const KivCallState before = caller.call();
    // Each packet names a call other than the current one, so none may change the mode, peer or
    // reason.
    for (const int command : {801, 803, 813, 815, 888}) {
        caller->handlePacket({command, Json::object({{"id", "other"}, {"result", 2}})});
    }
    // This one has no call id at all, and its hang-up type alone must not end the call.
    caller->handlePacket({888, Json::object({{"hanguptype", 99}})});
    // Gives any effect of the injected packets time to pass through the server before the state is
    // compared.
    caller.device.roundTrip();
    EXPECT_EQ(caller.call(), before);
    // The five foreign packets together draw no more than one reply from this side.
    EXPECT_EQ(sent(me, Command::ReplyToCall), 1);
}

TEST_F(CallsTest, ACallThatEndsWhileTheAnswerWaitsNeverOpensTheMicrophone) {
    ring();
    // Holding the token reply keeps the answer suspended midway, which is the moment at which the
    // caller hangs up.
    standin::Script& token = server.script("/chat/getToken.tio_x").hold();
    const Task<> answer = callee->answerCall();
    // Without this wait the caller might cancel before the answer had asked for its token, and the
    // race would not be tested.
    waitUntil([&] { return token.waiting() == 1; });
    await(caller->endCurrentCall());
    callee.waitFor(ended);
    token.release();
    await(answer);
    callee.device.roundTrip();
    // Once the token arrives, the answer must notice that its call is over: it neither joins the
    // channel nor tells the caller that it was accepted.
    EXPECT_THAT(callee.joins(), IsEmpty());
    EXPECT_EQ(sent(peer, Command::ReplyToCall), 0);
}

TEST_F(CallsTest, AnAnswerThatFailsAfterItsCallEndedLeavesTheNextCallRinging) {
    ring();
    standin::Script& token = server.script("/chat/getToken.tio_x").reply(Reply::fail("出错了")).hold();
    // Both token paths keep failing, so neither a retry nor the other path can rescue the held
    // answer.
    for (const char* path : {"/chat/getToken.tio_x", "/chat/getToken"}) {
        server.script(path).reply(Reply::fail("出错了")).always();
    }
    const Task<> answer = callee->answerCall();
    waitUntil([&] { return token.waiting() == 1; });
    await(caller->endCurrentCall());
    callee.waitFor(ended);
    // The second call rings while the answer to the first is still waiting for its token.
    ring();

    token.release();
    await(answer);
    callee.device.roundTrip();
    caller.device.roundTrip();
    // The late failure belongs to the first call. If it were applied to whatever call is current,
    // it would end the second on both sides.
    EXPECT_EQ(callee.call().mode, incoming);
    EXPECT_EQ(caller.call().mode, outgoing);
    EXPECT_EQ(sent(peer, Command::ReplyToCall), 0);
}

TEST_F(CallsTest, WhatWasSwitchedOffWhileRingingStaysOff) {
    ring(KivCallType::video);
    // Both toggles come before the media has started, so the choice has to be remembered and
    // applied on answering.
    await(callee->toggleMute());
    await(callee->toggleCamera());
    await(callee->answerCall());
    EXPECT_THAT(callee.engine->calls, Contains("muteLocalAudioStream(1)"));
    // Muting at the end isn't enough: the microphone must not be opened even briefly on the way.
    EXPECT_THAT(callee.engine->calls, Not(Contains("muteLocalAudioStream(0)")));
    EXPECT_THAT(callee.joins().filter("no camera"), SizeIs(1));
}

TEST_F(CallsTest, AShortOutageKeepsTheCallAndALongOneEndsIt) {
    connectCall();
    caller.device.cutSocket();
    EXPECT_EQ(caller.call().reason, "IM 正在重连，通话保持中…");
    caller.device.waitUntilConnected();
    // The limit for an outage is 25 seconds. Passing 26 after the reconnection shows that the
    // timer was cancelled and not merely outrun.
    clock.advance(26s);
    callee.device.roundTrip();
    EXPECT_EQ(callee.call().mode, calling);
    EXPECT_EQ(caller.call().mode, calling);
    EXPECT_EQ(caller.call().reason, "");

    // Cuts every further attempt to open a web socket, so that this outage can't end by
    // reconnecting.
    server.script("*").when([](const standin::Request& request) { return request.wantsWebSocket(); }).cut().always();
    caller.device.cutSocket();
    // The call holds at 24 seconds and ends at 25, which pins the limit from both sides.
    clock.advance(24s);
    EXPECT_EQ(caller.call().mode, calling);
    clock.advance(1s);
    EXPECT_EQ(caller.call().reason, "IM 重连超时，通话已结束");
    EXPECT_THAT(caller.engine->calls, Contains("leaveChannel"));
}

TEST_F(CallsTest, TheBackgroundKeepsTheSocketOnlyUntilTheCallEnds) {
    connectCall();
    caller->handleAppBackground();
    // The running call keeps the connection open in the background; ending it closes the
    // connection at once.
    EXPECT_TRUE(caller->imClient().isConnected());
    await(caller->endCurrentCall());
    EXPECT_EQ(caller->connectionStatus(), ConnectionStatus::closed);
    // The hang-up must still reach the server although the status already reads closed, or the
    // peer would stay in the call.
    waitUntil([&] { return sent(me, Command::EndCall) == 1; });
}

TEST_F(CallsTest, TheEndOfTheSessionHangsUpAndReleasesTheEngine) {
    connectCall();
    // Destroying the controller has to send the hang-up and release the engine, as nothing is left
    // afterwards to do it.
    caller.device.controller.reset();
    callee.waitFor(ended);
    EXPECT_EQ(sent(me, Command::EndCall), 1);
    EXPECT_THAT(caller.engine->calls, Contains("release"));
}

TEST_F(CallsTest, TheEndOfTheSessionWhileACallRingsStopsTheRingtone) {
    // Both windows share one host, so this is the latest sound call of either, or empty if there
    // was none.
    const auto lastSound = [&] {
        QString method;
        for (const FakeHost::RecordedCall& recorded : host.calls()) {
            if (recorded.channel == "kiv/chat_sounds") {
                method = recorded.call.method;
            }
        }
        return method;
    };
    ring();
    ASSERT_EQ(lastSound(), "startRinging");
    callee.device.controller.reset();
    EXPECT_EQ(lastSound(), "stopRinging");
}

TEST_F(CallsTest, MediaThatCannotStartEndsTheCallForThePeerToo) {
    // The fault is on the caller's side only, yet the callee's call has to end as well.
    caller.engine->fail("joinChannel", "errInvalidToken");
    ring();
    await(callee->answerCall());
    callee.waitFor(ended);
    EXPECT_EQ(caller.call().reason, "通话 Token 无效，请重新拨打");

    ring();
    // Permission is withdrawn after the ringing began, so the refusal comes while answering. Each
    // side gets its own wording.
    host.desktop().microphoneAllowed = false;
    await(callee->answerCall());
    caller.waitFor(ended);
    EXPECT_EQ(callee.call().reason, "需要麦克风权限才能语音通话");
    EXPECT_EQ(caller.call().reason, "没有摄像头或麦克风权限");
}

TEST_F(CallsTest, ARefusalOnlySetsTheBanner) {
    // A refusal must leave the mode idle, so that no half-started call blocks the next one.
    const auto refusal = [&](KivCallType type) {
        await(caller->startCall(type));
        EXPECT_EQ(caller.call().mode, idle);
        return caller->error().value_or("");
    };
    caller.device.open(toGroup(chat.addGroup(me, {peer}).id));
    EXPECT_EQ(refusal(KivCallType::audio), "群聊暂不支持直接拨打语音/视频");
    caller.device.open(toUser(peer));
    host.desktop().cameraAllowed = false;
    EXPECT_EQ(refusal(KivCallType::video), "需要麦克风和摄像头权限才能视频通话");
    config.turn("isOpenVoice", false);
    // The changed switch takes effect in the window only after it is loaded again.
    await(caller->loadClientSwitches());
    EXPECT_EQ(refusal(KivCallType::audio), "语音通话未开启");
    // The camera is still forbidden here, yet the message is about the connection, so that is
    // checked first.
    caller.device.cutSocket();
    EXPECT_EQ(refusal(KivCallType::video), "IM 未连接，无法发起通话");
}

TEST(CallTextsTest, WordsFailuresAndLostConnections) {
    // A recoverable failure shows the general connection message instead of its own text, and a
    // text that mentions the token gets the token message.
    EXPECT_EQ(callErrorText(ApiException("忙", {.recoverable = true})), kConnectionFailureMessage.toString());
    EXPECT_EQ(callErrorText(Error("no Token came")), "通话 Token 获取失败，请重试");
    EXPECT_EQ(callErrorText(Error(" ")), "通话连接异常");
    EXPECT_EQ(callDisconnectText("connectionChangedBannedByServer"), "通话已在其他设备接管");
    // A reason already worded for the user passes unchanged, while a code without wording of its
    // own falls back to the general text.
    EXPECT_EQ(callDisconnectText("通话 Token 无效，请重新拨打"), "通话 Token 无效，请重新拨打");
    EXPECT_EQ(callDisconnectText("connectionChangedLost"), "通话连接已断开");
}

} // namespace
} // namespace quorvia::testing
