/*
 * Plays both sides of letting a new device in. In the first tests the app signs in and waits while
 * the test acts as the trusted device; in the later ones the app is signed in and prompts for
 * requests that the test makes. The app learns of changes by polling on the test's clock, so a
 * test changes the server's state first and then advances the clock.
 */
#include "account_journey.h"
#include "standin/account/devices.h"

namespace quorvia::testing {

namespace {

using Status = standin::DeviceApproval::Status;

class DeviceApprovalScreens : public AccountJourney {
protected:
    void waitForApproval() {
        // Protection and a known device have to be in place before the sign-in, or it would not be
        // held back for approval.
        devices.protection = true;
        devices.add(lin.id, "办公室电脑");
        start();
        submitSignIn(lin.loginName, lin.password);
        // With SMS enabled the user first chooses a method; without it the wait for the trusted
        // device shows directly.
        ui().waitFor(devices.smsEnabled ? Target("请选择认证方式") : Target("需要可信设备确认"));
    }

    standin::Devices& devices = server.family<standin::Devices>();
};

TEST_F(DeviceApprovalScreens, ATrustedDeviceLetsTheNewOneIn) {
    waitForApproval();
    ui().shoot("account/device_approval");
    server.script("/login/deviceApprovalStatus.tio_x").reply(standin::Reply::fail("稍后再试"));
    clock.advance(2s);
    // A failed poll does not end the wait: after two seconds the count has gone from 300 to 298.
    ui().waitFor("验证码有效期约 298 秒");
    devices.approve(devices.lastApproval());
    clock.advance(2s);
    waitForHome(lin);
    EXPECT_EQ(events("auth.login").last()["result"], "approval_required");
    EXPECT_FALSE(events("auth.login_retry_after_approval").isEmpty());
}

TEST_F(DeviceApprovalScreens, TheCodeOfATrustedDeviceLetsItIn) {
    waitForApproval();
    // Six characters but only five digits, so the button stays disabled.
    ui().fill("输入可信设备显示的6位验证码", " 12345");
    EXPECT_FALSE(ui().isEnabled("确认登录"));
    ui().fill("输入可信设备显示的6位验证码", "abcdef");
    ui().click("确认登录");
    EXPECT_TRUE(ui().seesMessage("验证码不正确"));
    // A seventh character does not spoil the code: the first six still sign the user in.
    ui().fill("输入可信设备显示的6位验证码", devices.lastApproval().code + "7");
    ui().click("确认登录");
    waitForHome(lin);
}

TEST_F(DeviceApprovalScreens, AnSmsCodeLetsItIn) {
    waitForApproval();
    ui().click("短信验证");
    ui().click("获取验证码");
    ui().waitFor("短信验证码已发送至 138****0001");
    ui().fill("短信验证码", smsCodeOf(lin.phone));
    ui().shoot("account/device_approval_sms");
    ui().click("确认登录");
    waitForHome(lin);
}

TEST_F(DeviceApprovalScreens, ARejectionOrAnExpiryEndsTheWaitAndLeavesItsMessage) {
    devices.smsEnabled = false;
    waitForApproval();
    const std::pair<Status, QString> endings[] = {{Status::Rejected, "可信设备已拒绝本次登录"},
                                                  {Status::Expired, "本次登录申请已失效，请返回重新登录"}};
    for (const auto& [status, message] : endings) {
        ui().waitFor("需要可信设备确认");
        devices.lastApproval().status = status;
        clock.advance(2s);
        EXPECT_TRUE(ui().sees(message));
        clock.advance(10s);
        // Twelve seconds have passed on the clock, yet the label reads 300: the countdown stopped
        // together with the wait.
        EXPECT_TRUE(ui().has("验证码有效期约 300 秒"));
        ui().back();
        EXPECT_EQ(ui().message(), "");
        // Signing in again creates the fresh request that the next round ends in its own way.
        ui().click("登录");
    }
}

TEST_F(DeviceApprovalScreens, ASignedInClientDecidesOnOneRequestAtATime) {
    const standin::DeviceApproval& first = devices.requestApproval(lin.id, "<b>新电脑</b>");
    const standin::DeviceApproval& second = devices.requestApproval(lin.id, "陌生设备");
    startSignedIn(lin);
    clock.advance(3s);
    // The device name contains markup, which has to appear as typed and not as bold text.
    EXPECT_TRUE(ui().sees("设备：<b>新电脑</b>"));
    EXPECT_TRUE(ui().has(first.code));
    EXPECT_TRUE(appState().hasDeviceAttention());
    ui().shoot("account/approval_prompt");
    // Escape must not dismiss the prompt; the click that follows needs it to be there still.
    ui().press(Qt::Key_Escape);
    ui().click("允许登录");
    waitUntil([&] { return first.status == Status::Approved; });
    EXPECT_EQ(await(appState().refreshDeviceAttention()).size(), 1);

    // The time is read once, before the new source is set, and then stands still on the server.
    // The second request thus does not expire while the app's clock runs on for ten minutes.
    server.world().setTimeSource([before = server.world().now()] { return before; });
    server.script("/login/rejectDeviceLogin.tio_x").reply(standin::Reply::fail("服务暂不可用"));
    ui().waitFor("设备：陌生设备");
    clock.advance(300s);
    // Repeated polling over five minutes must not stack a second prompt on the first.
    EXPECT_EQ(ui().count("新设备登录申请"), 1);
    ui().click("拒绝");
    EXPECT_TRUE(ui().seesMessage("设备审核失败：服务暂不可用"));

    clock.advance(300s);
    ui().waitFor("设备：陌生设备");
    signOut();
    // The failed rejection was the only one sent: neither the passing time nor the sign-out
    // decided on the request.
    EXPECT_EQ(second.status, Status::Pending);
    EXPECT_EQ(server.count("/login/rejectDeviceLogin.tio_x"), 1);
}

// The new device signs in again while the prompt shows its first request, and a second one waits behind: each answer
// goes to the request that waits, and the next shows at once.
TEST_F(DeviceApprovalScreens, ThePromptAnswersTheRequestThatStillWaits) {
    standin::DeviceApproval& abandoned = devices.requestApproval(lin.id, "旧电脑");
    startSignedIn(lin);
    clock.advance(3s);
    ui().waitFor("设备：旧电脑");

    abandoned.status = Status::Expired;
    const standin::DeviceApproval& retried = devices.requestApproval(lin.id, "新电脑");
    // The first request expired behind the open prompt; the next poll has to replace both the
    // device and the code.
    clock.advance(5s);
    ui().waitFor("设备：新电脑");
    EXPECT_TRUE(ui().has(retried.code));
    EXPECT_FALSE(ui().has(abandoned.code));

    standin::DeviceApproval& behind = devices.requestApproval(lin.id, "另一台");
    ui().click("允许登录");
    waitUntil([&] { return retried.status == Status::Approved; });
    ui().waitFor("设备：另一台");

    // Answered on the devices page, or with its code on the new device.
    devices.approve(behind);
    clock.advance(5s);
    EXPECT_TRUE(ui().seesNo("新设备登录申请"));
    EXPECT_EQ(ui().message(), "");
    // The app itself approved just one request. The other was approved directly in the test
    // server's state, which is not counted here.
    EXPECT_EQ(server.count("/login/approveDeviceLogin.tio_x"), 1);
    EXPECT_EQ(server.count("/login/rejectDeviceLogin.tio_x"), 0);
}

} // namespace

} // namespace quorvia::testing
