/*
 * Walks through changing the password, by the current one or by a texted code, and through
 * cancelling the account. The pages talk to the test server, whose settings and obstacles a test
 * sets before it opens the page that reads them. The user record me belongs to the server side, so
 * me.password shows what was really stored, and a finished cancellation shows in the session being
 * gone.
 */
#include "mine_fixture.h"
#include "standin/account/passwords.h"
#include "standin/account/sign_in.h"
#include "standin/account/sms.h"

namespace quorvia::testing {
namespace {

class AccountScreens : public MineTest {
protected:
    // The switch comes first, because turn() restarts the chat device whose controller showTab()
    // hands to the page.
    void open(const QString& entry) {
        turn("isOpenAccountLogout", true);
        showTab();
        ui.click(entry);
    }

    // Leaves the current password and the code untouched, so a test can submit the same form with
    // one more field filled each time.
    void submitPassword(const QString& password, const QString& confirmation) {
        ui.fill("新密码", password);
        ui.fill("确认新密码", confirmation);
        ui.click("修改密码");
    }

    // Depends on a code having been sent to the phone that me has now.
    [[nodiscard]] QString smsCode() { return server.family<standin::Sms>().lastCode(me.phone); }

    standin::SignIn& signIn = server.family<standin::SignIn>();
};

TEST_F(AccountScreens, ChangesThePasswordWithTheCurrentOne) {
    server.family<standin::Passwords>().smsEnabled = false;
    open("账号安全");
    EXPECT_TRUE(ui.sees(containing("只能使用当前密码修改")));
    EXPECT_FALSE(ui.has("短信验证"));

    // Too short and unequal at once: the length is judged first.
    submitPassword("12345", "54321");
    EXPECT_TRUE(ui.seesMessage("新密码至少需要 6 位"));
    // Blanks count in a password. " pass " has six characters and is long enough, but differs from
    // "pass".
    submitPassword(" pass ", "pass");
    EXPECT_TRUE(ui.seesMessage("两次输入的新密码不一致"));
    submitPassword(" pass ", " pass ");
    EXPECT_TRUE(ui.seesMessage("请输入当前密码"));
    ui.fill("当前密码", "wrong-one");
    ui.click("修改密码");
    EXPECT_TRUE(ui.seesMessage("当前密码不正确"));

    ui.fill("当前密码", me.password);
    ui.click("修改密码");
    EXPECT_TRUE(ui.seesMessage("密码已修改"));
    EXPECT_TRUE(ui.sees("我的"));
    EXPECT_EQ(me.password, " pass ");
}

TEST_F(AccountScreens, ChangesThePasswordBySmsWithACountdown) {
    open("账号安全");
    ui.click("短信验证");
    EXPECT_TRUE(ui.sees("验证码将发送至 138****0001"));
    submitPassword("secret-2", "secret-2");
    EXPECT_TRUE(ui.seesMessage("请输入短信验证码"));

    // Fails one sending only. The button can be pressed again at once, so a failure starts no
    // countdown.
    server.script("/user/sendPasswordSms.tio_x").reply(Reply::fail("短信通道故障"));
    ui.click("获取验证码");
    EXPECT_TRUE(ui.seesMessage("短信通道故障"));
    ui.click("获取验证码");
    EXPECT_TRUE(ui.seesMessage("验证码已发送"));
    EXPECT_FALSE(ui.isEnabled("60秒"));
    ui.shoot("mine/account_security");
    // After 59 of the 60 seconds one is left; the last second brings the button back.
    clock.advance(59s);
    EXPECT_TRUE(ui.sees("1秒"));
    clock.advance(1s);
    EXPECT_TRUE(ui.isEnabled("获取验证码"));

    // The blank after the code is ignored, unlike blanks in a password.
    ui.fill("短信验证码", smsCode() + ' ');
    ui.click("修改密码");
    EXPECT_TRUE(ui.seesMessage("密码已修改"));
    EXPECT_EQ(me.password, "secret-2");
}

TEST_F(AccountScreens, CancelsTheAccountOnceTheServerAllowsIt) {
    signIn.cancellationObstacle = "请先转让名下的群聊";
    open("注销账号");
    EXPECT_TRUE(ui.sees("请先转让名下的群聊"));
    EXPECT_FALSE(ui.has("确认注销账号"));
    ui.back();

    // The obstacle was read when the page opened, so the page is left and opened again to ask
    // anew.
    signIn.cancellationObstacle.clear();
    ui.click("注销账号");
    ui.click("确认注销账号");
    ui.click("继续注销");
    EXPECT_TRUE(ui.seesMessage("请输入验证码"));
    ui.click("获取验证码");
    EXPECT_TRUE(ui.seesMessage("验证码已发送"));
    EXPECT_TRUE(ui.sees("60s"));
    // Two surplus digits do not keep the cancellation below from succeeding.
    ui.fill("短信验证码", smsCode() + "99");
    ui.shoot("mine/account_cancellation");
    ui.click("确认注销账号");
    ui.click("继续注销");

    EXPECT_TRUE(ui.sees("Quorvia用户"));
    EXPECT_FALSE(state().session());
}

// Without a phone the code cannot be sent and the button stays disabled; once the server asks for
// no code, the same user gets through.
TEST_F(AccountScreens, CancellationNeedsAPhoneOnlyWhereTheEnterpriseAsksForACode) {
    me.phone.clear();
    open("注销账号");
    EXPECT_TRUE(ui.sees("当前账号未绑定手机号，无法完成短信注销验证。"));
    EXPECT_FALSE(ui.isEnabled("确认注销账号"));
    ui.back();

    signIn.cancellationNeedsSms = false;
    ui.click("注销账号");
    ui.click("确认注销账号");
    ui.click("继续注销");
    waitUntil([this] { return !state().session(); });
}

} // namespace
} // namespace quorvia::testing
