/*
 * Drives the meeting page as a user would and checks the texts, tiles and media engine calls that
 * follow. A join asks the fake host for microphone and camera, then the test server for a token,
 * and only then has an engine join the channel. Where a test puts in the fake engine, it emits the
 * engine's signals itself and so decides when the room is entered; the journey through the room
 * runs without the fake. Each test on the fixture starts the app before it opens the page.
 */
#include "core/platform/host_channel.h"
#include "features/meeting/ui/internal_meeting_page.h"
#include "features/meeting/ui/meeting_room.h"
#include "features/meeting/ui/meeting_texts.h"
#include "standin/chat/chat.h"
#include "standin/services/client_config.h"
#include "support/chat/fake_rtc_engine.h"
#include "support/chat_session/chat_device.h"
#include "support/host/fake_host.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using ::testing::ElementsAre;

// Several failures share one text, while "Exception:  未检测到麦克风设备 " loses its prefix and outer
// blanks and is shown as it stands. "engine refused" fits no case and falls to the general text.
TEST(MeetingTexts, WordFailuresAndDisconnections) {
    const struct {
        QString failure, shown;
    } failures[] = {
        {"通话 Token 无效，请重新拨打", "会议凭证获取失败，请重试"},
        {"获取会议 Token 失败", "会议凭证获取失败，请重试"},
        {"Connection timed out", "会议连接失败，请检查网络后重试"},
        {"socket closed", "会议连接失败，请检查网络后重试"},
        {"Exception:  未检测到麦克风设备 ", "未检测到麦克风设备"},
        {"engine refused", "会议连接失败，请重试"},
    };
    for (const auto& [failure, shown] : failures) {
        EXPECT_EQ(meetingErrorText(failure), shown) << failure.toStdString();
    }

    // Blanks around a reason do not count, and a reason without a text of its own, such as
    // "connectionChangedSomethingNew", still gets a general one.
    const struct {
        QString reason, shown;
    } reasons[] = {
        {"connectionChangedBannedByServer", "您已被移出会议"},
        {" connectionChangedTokenExpired ", "会议凭证已失效，请重新加入"},
        {"connectionChangedInconsistentAppid", "会议配置异常，请联系管理员"},
        {"connectionChangedLost", "会议连接已断开，请检查网络后重试"},
        {"connectionChangedSomethingNew", "会议连接已断开，请重试"},
    };
    for (const auto& [reason, shown] : reasons) {
        EXPECT_EQ(meetingDisconnectText(reason), shown) << reason.toStdString();
    }
    // An expected reason is one that follows from leaving; the room must not report it as a lost
    // connection.
    EXPECT_TRUE(isExpectedMeetingDisconnectReason(" connectionChangedLeaveChannel"));
    EXPECT_FALSE(isExpectedMeetingDisconnectReason("connectionChangedLost"));
}

/// A signed-in user in front of the meeting room, with the local build's media engine unless a test fakes it.
class MeetingScreens : public ::testing::Test {
protected:
    // Returns the pushed page so that a test can reach its room() or pop it.
    InternalMeetingPage* open(InternalMeetingPage::Options options = {}) {
        auto* page = new InternalMeetingPage(*app.controller, std::move(options));
        ui.push(page, "internal_meeting");
        return page;
    }

    // Replaces any createEngine in the options. The factory hands out the fixture's own engine, so
    // a test reads its calls and emits its signals through the same object the room uses.
    InternalMeetingPage* openWithFake(InternalMeetingPage::Options options = {}) {
        options.createEngine = [fake = engine] { return fake; };
        return open(std::move(options));
    }

    /// Another participant, without a screen.
    std::unique_ptr<MeetingRoom> colleague(ChatDevice& device) {
        // Only the controller is set, so this room gets no fake engine and its media goes through
        // the test server.
        auto room = std::make_unique<MeetingRoom>(MeetingRoom::Setup{.controller = device.controller.get()});
        return room;
    }

    // Cuts only the open /rtc sockets whose query carries this uid. The chat sockets and the media
    // of other participants stay up, so what follows is the loss of one user's media alone.
    void cutMediaOf(Id uid) {
        for (const auto& socket : server.sockets()) {
            if (socket->isOpen() && socket->request().isFor("/rtc") &&
                socket->request().query["uid"] == QString::number(uid)) {
                socket->cut();
            }
        }
    }

    // Keeps the order in which the driver lists the texts, so a test can check the places of the
    // tiles as well as their labels.
    QStringList tileLabels() {
        QStringList labels;
        for (const QString& text : ui.texts()) {
            if (text == "我" || text.startsWith("成员 ")) {
                labels.append(text);
            }
        }
        return labels;
    }

    // Members are built in this order and destroyed in reverse: app needs the server, clock, user
    // and callEngine above it, and is gone before they are.
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    standin::ClientConfig& config = server.family<standin::ClientConfig>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    FakeHost host;
    HostConnection connection{host};
    // The meeting and the app's one-to-one calls get separate engines, so a joinChannel made by a
    // call of app does not show up among the meeting's calls.
    std::shared_ptr<FakeRtcEngine> engine = std::make_shared<FakeRtcEngine>();
    std::shared_ptr<FakeRtcEngine> callEngine = std::make_shared<FakeRtcEngine>();
    ChatDevice app{server, clock, me, [this](ChatController::Setup& setup) {
                       setup.createRtcEngine = [fake = callEngine] { return fake; };
                   }};
    UiDriver ui{QSize(720, 760)};
};

// Each step removes the obstacle of the step before, so the next check in line becomes visible:
// switch, running call, number, permissions, token. The number "12345" is invalid from the start,
// yet the first two refusals name other reasons, which shows that the number is judged after them.
TEST_F(MeetingScreens, EachCheckRefusesInTurnBeforeAnyJoin) {
    const RecordedLog log;
    app.start();
    config.turn("isOpenMeeting", false);
    // Turning the switch changes the server only; the app learns of it when it loads the switches
    // again.
    await(app->loadClientSwitches());
    openWithFake({.initialMeetingNumber = "12345"});
    ui.click("加入会议");
    EXPECT_TRUE(ui.sees("会议功能当前未开启"));
    EXPECT_TRUE(ui.has("普通成员只能通过会议号参加受邀会议。只有企业管理员且后台已开启会议权限，才能发起会议。"));
    EXPECT_FALSE(ui.has("立即创建会议"));

    config.turn("isOpenMeeting", true);
    await(app->loadClientSwitches());
    ChatDevice callee{server, clock, peer, [this](ChatController::Setup& setup) {
                          setup.createRtcEngine = [fake = engine] { return fake; };
                      }};
    callee.start();
    app.open(standin::toUser(peer));
    await(app->startCall(KivCallType::audio));
    // The call has to have reached the other side, so that the app is in a call when the button is
    // pressed.
    waitUntil([&] { return callee->callState().mode == KivCallMode::incoming; });
    ASSERT_EQ(app->callState().mode, KivCallMode::outgoing);
    ui.click("加入会议");
    EXPECT_TRUE(ui.sees("请先结束当前通话，再进入会议"));
    await(app->endCurrentCall());

    ui.click("加入会议");
    EXPECT_TRUE(ui.sees("会议号必须是6位数字"));

    // The field keeps six digits: of "2468101" the last one is dropped.
    ui.fill("会议号", "2468101");
    EXPECT_EQ(ui.textOf("会议号"), "246810");
    // The request itself succeeds but answers false, so the refusal comes from the missing
    // permission and not from a failed request.
    host.script("request", [](const auto&) { return host_api::Success{false}; });
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("请先开启麦克风和相机权限，再进入会议"));

    host.script("request", [](const auto&) { return host_api::Success{true}; });
    // Both token paths fail on every request, so neither a retry nor the other path can supply a
    // token.
    server.script("/chat/meeting/getToken.tio_x").reply(standin::Reply::fail("token expired")).always();
    server.script("/chat/meeting/getToken").reply(standin::Reply::fail("token expired")).always();
    ui.click("加入会议");
    EXPECT_TRUE(ui.sees("会议凭证获取失败，请重试"));
    EXPECT_EQ(ui.textOf("会议号"), "246810");
    EXPECT_FALSE(engine->calls.join(' ').contains("joinChannel"));
    ui.shoot("meeting/lobby_refused");

    // The log has exactly two requests: "error" for the one answered false and "success" for the
    // one before the token failed. The three earlier refusals left none, so the user is not asked
    // for devices before those checks pass.
    QStringList asked;
    for (const Json& event : log.events("media_permissions")) {
        if (event["category"].text() == "meeting") {
            EXPECT_EQ(event["details"].toUtf8(), R"({"microphone":true,"camera":true})");
            asked.append(event["result"].textOr());
        }
    }
    EXPECT_THAT(asked, ElementsAre("error", "success"));
}

// Cancelling the prompt shows a passing message; the room must not add its own permission text to
// it, and the button must be usable again.
TEST_F(MeetingScreens, ADeniedPromptEndsTheAttemptWithoutAText) {
    app.start();
    host.desktop().cameraAllowed = false;
    openWithFake({.initialMeetingNumber = "246810"});
    ui.click("加入会议");
    ASSERT_TRUE(ui.sees("需要麦克风和摄像头权限"));
    ui.click("取消");
    EXPECT_TRUE(ui.seesMessage("未开启音视频权限，无法拨打或接听"));
    EXPECT_TRUE(ui.isEnabled("加入会议"));
    EXPECT_FALSE(ui.has("请先开启麦克风和相机权限，再进入会议"));
}

// The second joinMeeting comes while the first still waits for its token. It must be dropped, or
// two tokens would be requested and the channel joined twice.
TEST_F(MeetingScreens, APressWhileTheTokenIsAwaitedStartsNoSecondJoin) {
    app.start();
    standin::Script& slow = server.script("/chat/meeting/getToken.tio_x").holdRequest();
    MeetingRoom& room = openWithFake({.initialMeetingNumber = "246810"})->room();
    room.joinMeeting("246810");
    room.joinMeeting("246810");
    waitUntil([&] { return slow.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("加入会议"));
    EXPECT_FALSE(ui.isEnabled("会议号"));
    slow.release();
    waitUntil([&] { return engine->calls.filter("joinChannel").size() == 1; });
    emit engine->joinChannelSuccess();
    EXPECT_TRUE(ui.sees("退出会议"));
    // Counted again after the room has opened, to catch a second join that comes late.
    EXPECT_EQ(engine->calls.filter("joinChannel").size(), 1);
}

TEST_F(MeetingScreens, AClosedScreenNeverJoins) {
    app.start();
    standin::Script& slow = server.script("/chat/meeting/getToken.tio_x").holdRequest();
    InternalMeetingPage* page = openWithFake({.initialMeetingNumber = "246810"});
    ui.click("加入会议");
    waitUntil([&] { return slow.waiting() == 1; });
    // The page goes while its token request is held, so the token arrives when nobody is there to
    // use it.
    page->pop();
    ui.settle();
    slow.release();
    // There is no event to wait for when nothing should happen, so 20 turns of 50 ms give a late
    // join one second of the fake clock to show itself.
    for (int turn = 0; turn < 20; ++turn) {
        clock.advance(50ms);
        ui.settle();
    }
    EXPECT_FALSE(engine->calls.join(' ').contains("joinChannel"));
    EXPECT_FALSE(engine->calls.join(' ').contains("startPreview"));
}

// Uids arrive as 30, 7, 12 and are kept sorted as 7, 12, 30. A label is the place in that list, so
// 12 is "成员 2" until 7 leaves and "成员 1" afterwards.
TEST_F(MeetingScreens, TilesFollowTheOthersByUidAndKeepTheirPlace) {
    app.start();
    MeetingRoom& room = openWithFake({.initialMeetingNumber = "246810"})->room();
    ui.click("加入会议");
    waitUntil([&] { return !engine->calls.filter("joinChannel").isEmpty(); });
    emit engine->joinChannelSuccess();
    for (const qint64 uid : {30, 7, 12}) {
        emit engine->userJoined(uid);
    }
    ASSERT_TRUE(ui.sees("成员 3"));
    EXPECT_THAT(room.remoteUids(), ElementsAre(7, 12, 30));
    EXPECT_THAT(tileLabels(), ElementsAre("我", "成员 1", "成员 2", "成员 3"));
    // Remembered before the labels shift, to prove below that the tile of uid 12 is relabelled and
    // not built anew.
    QWidget* twelve = ui.widget("成员 2");
    const QRect first = ui.rectOf("我");
    EXPECT_EQ(ui.rectOf("成员 1").top(), first.top()) << "two columns";
    ui.shoot("meeting/room", {720, 760});
    ui.resize({1280, 720});
    EXPECT_LT(ui.rectOf("成员 3").bottom(), ui.rectOf("会议号：246810").top()) << "a wide window shows every row";
    ui.shoot("meeting/room_wide");
    ui.resize({720, 760});

    emit engine->userOffline(7);
    // Whoever leaves, the highest label disappears, because the others move up.
    ASSERT_TRUE(ui.seesNo("成员 3"));
    EXPECT_EQ(ui.widget("成员 1"), twelve);
    // Three tiles, the user's own and those of 12 and 30, still take two columns; with two tiles
    // left there is one.
    EXPECT_EQ(ui.rectOf("成员 1").top(), first.top()) << "still two columns";

    emit engine->userOffline(12);
    ASSERT_TRUE(ui.seesNo("成员 2"));
    EXPECT_GT(ui.rectOf("成员 1").top(), ui.rectOf("我").bottom()) << "one column";
}

// The organiser presses the join button, yet the first token is asked for with mode "create". The
// renewal uses "join", since the meeting exists by then.
TEST_F(MeetingScreens, AnOrganiserHostsFromTheLobbyAndRenewsAsAParticipant) {
    app.start();
    openWithFake({.initialMeetingNumber = "246810", .isOrganizer = true, .canCreateMeeting = true});
    ui.click("加入会议");
    waitUntil([&] { return !engine->calls.filter("joinChannel").isEmpty(); });
    emit engine->joinChannelSuccess();
    ASSERT_TRUE(ui.sees("会议号：246810"));
    emit engine->tokenPrivilegeWillExpire();
    // The renewed token reaches the engine only after the second request was answered, so the list
    // of requests is complete when it is read.
    waitUntil([&] { return !engine->calls.filter("renewToken").isEmpty(); });

    QStringList modes;
    for (const auto& request : server.requests("/chat/meeting/getToken.tio_x")) {
        modes.append(request.query["mode"]);
    }
    EXPECT_THAT(modes, ElementsAre("create", "join"));
}

// Neither an engine error nor a disconnection with an expected reason may send the user back to
// the lobby.
TEST_F(MeetingScreens, AnErrorInTheRoomStaysInTheRoom) {
    app.start();
    openWithFake({.initialMeetingNumber = "246810"});
    ui.click("加入会议");
    waitUntil([&] { return !engine->calls.filter("joinChannel").isEmpty(); });
    emit engine->joinChannelSuccess();
    emit engine->errorOccurred("errFailed", "Device busy");
    EXPECT_TRUE(ui.sees("会议连接失败，请重试"));
    EXPECT_TRUE(ui.has("退出会议"));
    emit engine->connectionStateChanged(RtcEngine::ConnectionState::disconnected, "connectionChangedLeaveChannel");
    ui.settle();
    EXPECT_TRUE(ui.has("退出会议"));
}

TEST_F(MeetingScreens, AJourneyThroughTheRoom) {
    app.start();
    ChatDevice other{server, clock, peer};
    other.start();
    open({.initialMeetingNumber = "135790", .canCreateMeeting = true});
    ui.shoot("meeting/lobby");
    ui.click("加入会议");
    ASSERT_TRUE(ui.sees("退出会议"));
    EXPECT_THAT(tileLabels(), ElementsAre("我"));

    const auto room = colleague(other);
    room->joinMeeting("135790");
    ASSERT_TRUE(ui.sees("成员 1"));
    EXPECT_LT(ui.rectOf("成员 1").bottom(), ui.rectOf("会议号：135790").top()) << "both tiles fit above the controls";
    // The other side must see this user too; a participant's media uid is the user id.
    waitUntil([&] { return room->remoteUids() == QList<qint64>{me}; });
    ui.shoot("meeting/room_live");
    room->leave();
    EXPECT_TRUE(ui.seesNo("成员 1"));

    // The buttons name what a press will do next, so "开麦" means that the microphone is now off.
    ui.click("静音");
    EXPECT_TRUE(ui.sees("开麦"));
    ui.click("关摄像");
    EXPECT_TRUE(ui.sees("开摄像"));

    // Losing the connection, unlike the engine error tested above, returns the user to the lobby,
    // with the reason shown and the number kept for another try.
    cutMediaOf(me);
    EXPECT_TRUE(ui.sees("会议连接已断开，请检查网络后重试"));
    EXPECT_TRUE(ui.has("加入会议"));
    EXPECT_EQ(ui.textOf("会议号"), "135790");

    ui.click("立即创建会议");
    ASSERT_TRUE(ui.sees("退出会议"));
    EXPECT_TRUE(ui.has("静音")) << "a new join starts with the microphone live";
    EXPECT_TRUE(ui.has("关摄像"));
    // A created meeting gets a number of its own and does not reuse the one in the field.
    EXPECT_FALSE(ui.has("会议号：135790"));
    ui.click("退出");
    EXPECT_TRUE(ui.sees("加入会议"));
    EXPECT_FALSE(ui.has("会议连接已断开，请检查网络后重试"));
    // No page closes this room, so the test disposes of it while its device still exists.
    room->dispose();
}

// The call goes straight to the room, without a button, so the room itself has to refuse and
// cannot rely on the page hiding the entry.
TEST_F(MeetingScreens, CreatingNeedsThePermission) {
    app.start();
    MeetingRoom& room = openWithFake({})->room();
    room.createMeeting();
    EXPECT_TRUE(ui.sees("只有企业管理员且后台已开启会议权限，才能发起会议"));
}

} // namespace
} // namespace quorvia::testing
