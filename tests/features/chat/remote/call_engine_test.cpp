/*
 * Drives a KivCallEngine over a fake RTC engine that records its calls as text, and checks the
 * order of the media steps and what happens when the user acts in the middle of them. To stop at a
 * step, a test puts an unfinished task into rtc->outcomes, acts while the join waits, and then
 * completes or fails the task. What the engine reports to its owner is collected in events. The
 * first test covers the requests that supply the application id and tokens, and the last runs two
 * engines against the test server without the fake.
 */
#include "features/chat/data/call/kiv_call_engine.h"
#include "remote_fixture.h"
#include "support/chat/fake_rtc_engine.h"

namespace quorvia::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

class CallEngineTest : public RemoteTest {
protected:
    // The callbacks leave their trace in events, except the token provider, which asks the
    // repository so that scripted server replies decide how a renewal ends.
    KivCallEngine::Callbacks callbacks() {
        return {
            .onJoined = [this] { events << "joined"; },
            .onRemoteJoined = [this](qint64 remote) { events << "+" + text(remote); },
            .onRemoteLeftUid = [this](qint64 remote) { events << "-" + text(remote); },
            .tokenProvider = [this](QString channel,
                                    qint64 own) { return repository->configuration().rtcToken(channel, own); },
            .onDisconnected = [this](const QString& reason) { events << reason; },
            .onError = [this](const QString& message) { events << message; },
        };
    }
    // Awaiting the join is not enough: the channel counts as joined only when the engine's signal
    // confirms it. Both records are then emptied, so a test sees only what follows.
    void joinFully() {
        await(engine->join(request));
        emit rtc->joinChannelSuccess();
        rtc->calls.clear();
        events.clear();
    }
    void failCapture() { emit rtc->localAudioStateChanged(RtcEngine::LocalAudioState::failed, "busy"); }

    QStringList events;
    KivCallEngine::Join request{.appId = "app", .channel = "room", .token = "t", .type = KivCallType::video, .uid = 7};
    std::shared_ptr<FakeRtcEngine> rtc = std::make_shared<FakeRtcEngine>();
    // Declared after rtc, because members are initialised in this order. The factory hands out the
    // same fake each time, so calls made after a release are added to the same record.
    std::shared_ptr<KivCallEngine> engine = std::make_shared<KivCallEngine>(callbacks(), clock, [this] { return rtc; });
};

TEST_F(CallEngineTest, FindsTheApplicationIdAndATokenThroughTheFallBacks) {
    ConfigurationApi& configuration = repository->configuration();
    server.script("/config/base").reply(Reply::fail("关闭")).always();
    server.script("/app/getClientConfNew").reply(Reply::fail("关闭")).always();
    // Answers once; the failure scripted next takes over from the second request on. The id may be
    // listed under "name" or "key", and the first entry must be passed over.
    answer("/app/getClientConf", R"([{"name": "other", "value": "x"}, {"key": "rtcAppId", "value": "from-list"}])");
    server.script("/app/getClientConf").reply(Reply::fail("关闭")).always();
    EXPECT_EQ(await(configuration.agoraAppId()), "from-list");
    // The id is reused for 60,000 ms. One millisecond earlier no request is made; at the full
    // minute there is one, and when it fails the old id is still returned.
    clock.advance(59'999ms);
    await(configuration.agoraAppId());
    EXPECT_EQ(server.count("/app/getClientConf"), 1);
    clock.advance(1ms);
    EXPECT_EQ(await(configuration.agoraAppId()), "from-list");
    EXPECT_EQ(server.count("/app/getClientConf"), 2);

    server.script("/chat/getToken.tio_x").reply(Reply::notFound()).always();
    EXPECT_NE(await(configuration.rtcToken(" room ", me)), "");
    // The path is tried three times before the token is obtained without it.
    EXPECT_EQ(server.count("/chat/getToken.tio_x"), 3);
    server.script("/chat/getToken").reply(Reply::fail("通话未开通")).always();
    // When the other path refuses as well, the caller gets the server's own text.
    EXPECT_EQ(awaitFailure(configuration.rtcToken("room", me)).message(), "通话未开通");
    EXPECT_NE(await(configuration.meetingToken(" 123456 ", me, true)), "");
}

TEST_F(CallEngineTest, StartsTheMediaInOrderAndReusesItsEngine) {
    await(engine->join(request));
    EXPECT_THAT(rtc->calls,
                ElementsAre("initialize(app)", "enableAudio", "enableLocalAudio(1)", "muteLocalAudioStream(0)",
                            "adjustRecordingSignalVolume(100)", "setAudioProfile(0)", "enableVideo", "startPreview",
                            "joinChannel(t, room, 7, camera)"));
    await(engine->leave());
    await(engine->join(request));
    // Leaving keeps the engine for the next call, so the second join does not initialise it again.
    EXPECT_EQ(rtc->calls.count("initialize(app)"), 1);

    rtc->calls.clear();
    // An engine is tied to its application id. A new id means stopping the media and leaving the
    // channel before the old engine is released and one is started with the new id.
    request.appId = "other";
    await(engine->join(request));
    EXPECT_THAT(rtc->calls.first(4), ElementsAre("stopPreview", "leaveChannel", "release", "initialize(other)"));
}

TEST_F(CallEngineTest, RefusesToStartWithoutAMicrophone) {
    rtc->missingDevices = {RtcEngine::DeviceKind::recording};
    EXPECT_EQ(awaitFailure(engine->join(request)).message(),
              "Windows 音视频设备不可用，请检查系统麦克风/扬声器权限：未检测到可用麦克风");
    // The engine is initialised before the microphone is found missing, but no media call may
    // follow.
    EXPECT_THAT(rtc->calls, ElementsAre("initialize(app)"));
}

TEST_F(CallEngineTest, TransmitsNothingThatTheUserTurnedOffBeforeOrDuringTheJoin) {
    const Completer<> initialized;
    // Holds the join at its first step, so that the mute arrives before the audio is set up. The
    // camera is already off in the request.
    rtc->outcomes.insert("initialize", initialized.task());
    request.cameraOff = true;
    const Task<> joining = engine->join(request);
    await(engine->setMuted(true));
    initialized.complete();
    await(joining);
    emit rtc->joinChannelSuccess();
    EXPECT_THAT(rtc->calls, Contains("joinChannel(t, room, 7, no camera)"));
    // Unmuting even briefly would send sound that the user had turned off, so the call must not
    // appear at all.
    EXPECT_THAT(rtc->calls, Not(Contains("muteLocalAudioStream(0)")));

    rtc->calls.clear();
    await(engine->setCameraOff(false));
    // The channel was joined without a camera, so switching it on later must also update the
    // channel's options.
    EXPECT_THAT(rtc->calls,
                ElementsAre("muteLocalVideoStream(0)", "enableLocalVideo(1)", "updateChannelMediaOptions(camera)"));
}

TEST_F(CallEngineTest, AnEarlyHangUpEndsTheJoinAtAnyStep) {
    const Completer<> enabled;
    rtc->outcomes.insert("enableVideo", enabled.task());
    const Task<> joining = engine->join(request);
    waitUntil([this] { return rtc->calls.contains("enableVideo"); });
    await(engine->leave());
    enabled.complete();
    await(joining);
    // The join ends without failing, and neither the preview nor the channel is started after the
    // hang-up.
    EXPECT_EQ(rtc->calls.back(), "enableVideo");

    // Requested but not confirmed, and with a preview that will not stop.
    rtc->fail("stopPreview", "stuck");
    await(engine->join(request));
    await(engine->leave());
    // The confirmation comes after the user has left, so it must not be reported as a joined call.
    emit rtc->joinChannelSuccess();
    await(engine->dispose());
    // The failed stopPreview must not keep the engine from leaving the channel, nor dispose() from
    // releasing it.
    EXPECT_THAT(rtc->calls.last(3), ElementsAre("stopPreview", "leaveChannel", "release"));
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(CallEngineTest, AnEngineThatFailsToStartFailsOnlyAJoinThatIsStillWanted) {
    const Completer<> initialized;
    rtc->outcomes.insert("initialize", initialized.task());
    const Task<> joining = engine->join(request);
    waitUntil([this] { return !rtc->calls.isEmpty(); });
    await(engine->leave());
    initialized.fail(Error("no library"));
    // Nobody waits for this call any more, so the failure is dropped. The next join meets the same
    // failed task and does report it.
    EXPECT_NO_THROW(await(joining));
    EXPECT_EQ(awaitFailure(engine->join(request)).message(), "no library");
}

TEST_F(CallEngineTest, ReleasesAnEngineThatWasStillStartingWhenItWasDisposed) {
    const Completer<> initialized;
    rtc->outcomes.insert("initialize", initialized.task());
    const Task<> joining = engine->join(request);
    waitUntil([this] { return !rtc->calls.isEmpty(); });
    // The test gives up its own reference here, so the engine has to stay alive by itself until
    // both tasks end.
    const Task<> disposed = std::exchange(engine, nullptr)->dispose();
    initialized.complete();
    await(whenAll(joining, disposed));
    // The release waits until the start has finished, and no media call comes between them.
    EXPECT_THAT(rtc->calls, ElementsAre("initialize(app)", "release"));
}

TEST_F(CallEngineTest, RecoversTheMicrophoneThreeTimesAndThenReportsOnce) {
    joinFully();
    int restores = 0;
    // The wait grows by 350 ms with each attempt. Checking one millisecond early shows that the
    // microphone is not restored too soon.
    for (const Duration wait : {350ms, 700ms, 1050ms}) {
        failCapture();
        clock.advance(wait - 1ms);
        EXPECT_EQ(rtc->calls.count("enableLocalAudio(1)"), restores);
        clock.advance(1ms);
        EXPECT_EQ(rtc->calls.count("enableLocalAudio(1)"), ++restores);
    }
    // The fourth failure in a row is reported, and the fifth adds no second message.
    failCapture();
    failCapture();
    EXPECT_THAT(events, ElementsAre("麦克风未能启动，请检查系统麦克风权限后重试"));

    // Published sound proves that the microphone works, so the count starts over and the next wait
    // is 350 ms again.
    emit rtc->audioPublishStateChanged({}, RtcEngine::PublishState::published);
    failCapture();
    clock.advance(350ms);
    EXPECT_EQ(rtc->calls.count("enableLocalAudio(1)"), ++restores);
}

TEST_F(CallEngineTest, RenewsItsTokenAndReportsOnlyARefusalThatMatters) {
    joinFully();
    answer("/chat/getToken.tio_x", R"("fresh")");
    emit rtc->tokenPrivilegeWillExpire();
    waitUntil([this] { return rtc->calls.contains("renewToken(fresh)"); });

    // From here on each request is refused, so the renewal that the invalid token asks for cannot
    // succeed.
    server.script("*").reply(Reply::fail("通话未开通")).always();
    emit rtc->errorOccurred("errInvalidToken", "");
    waitUntil([this] { return !events.isEmpty(); });
    await(engine->leave());
    emit rtc->errorOccurred("errInvalidToken", "");
    // The successful renewal left no event, and the server's reason comes before the general text.
    EXPECT_THAT(events, ElementsAre("通话未开通", "通话 Token 无效，请重新拨打"));
}

TEST_F(CallEngineTest, TheLocalEngineMeetsItsPeersThroughTheStandIn) {
    // Without a factory the engine makes its own. Only the first one reports into events; the
    // second gets empty callbacks, which must be accepted.
    const auto first = std::make_shared<KivCallEngine>(callbacks(), clock);
    const auto second = std::make_shared<KivCallEngine>(KivCallEngine::Callbacks{}, clock);
    await(first->join(request));
    // The two must differ in uid, since each finds the other's picture by it.
    request.uid = 8;
    await(second->join(request));
    waitUntil([&] { return !first->engine()->videoFrame(8).isNull() && !second->engine()->videoFrame(7).isNull(); });

    await(second->setCameraOff(true));
    waitUntil([&] { return first->engine()->videoFrame(8).isNull(); });
    await(second->dispose());
    waitUntil([this] { return events.contains("-8"); });
    server.listener().stop();
    // Waits for the fourth event, the lost connection, since stopping the listener is noticed only
    // later.
    waitUntil([this] { return events.size() == 4; });
    EXPECT_THAT(events, ElementsAre("joined", "+8", "-8", "connectionChangedInterrupted"));
    await(first->dispose());
}

} // namespace
} // namespace quorvia::testing
