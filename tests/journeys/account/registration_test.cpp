/*
 * Drives registration from the sign-in page to the finished account, while the test server's rules
 * change, fail or are held back on the way. The first enterprise registers by account name, the
 * second by phone, and the form follows the enterprise code typed. A held script keeps a reply
 * back until it is released, which lets a test edit the form while a request is under way.
 */
#include "account_journey.h"
#include "standin/account/profiles.h"
#include "standin/account/seed.h"

#include <QImage>

namespace quorvia::testing {

namespace {

const QString kPassword = "winter-2026";

QString savedPicture() {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(testPath("me.png"));
    return testPath("me.png");
}

class RegistrationScreens : public AccountJourney {
protected:
    // For clicks that lead to a request. The spacing has to be passed before the click, since the
    // request may go out with it.
    void clickFetching(const Target& target) {
        passConnectionSpacing();
        ui().click(target);
    }

    void openRegistration() {
        start();
        clickFetching("注册");
        ui().waitFor("返回登录");
    }

    // The caller names the account field because its placeholder differs between the two modes:
    // account name or phone number.
    void fillForm(const Target& accountField, const QString& account) {
        ui().fill(accountField, account);
        ui().fill("请设置昵称", "陈晨");
        ui().fill("请设置登录密码", kPassword);
        ui().fill("请再次输入密码", kPassword);
        ui().click("已阅读并同意");
    }

    /// Chooses the enterprise whose registration is by phone, fills the form and asks for a code.
    void askForACodeIn(const QString& enterprise, const QString& phone) {
        ui().fill("请输入企业编码", enterprise);
        // Moving to another field makes the app look up the enterprise code. The phone field
        // appears only once that enterprise's rules have come, so the form is filled after the
        // wait.
        clickFetching("请设置昵称");
        ui().waitFor("手机注册");
        fillForm("请输入手机号", phone);
        ui().click("获取验证码");
        EXPECT_TRUE(ui().seesMessage("验证码已发送"));
    }
};

TEST_F(RegistrationScreens, ByAccountNameWithAnAvatarAndAnInviteCode) {
    rules().inviteCodeRequired = true;
    openRegistration();
    EXPECT_TRUE(ui().has("账号注册"));
    ui().shoot("account/register");
    // The avatar is optional: a picker that fails leaves a message, and the same button can be
    // used again.
    ui().files().willFail("no picker");
    ui().click("选择注册头像（选填）");
    EXPECT_TRUE(ui().seesMessage("未选择头像，您仍可继续完成注册和登录"));
    ui().files().willChoose({savedPicture()});
    ui().click("选择注册头像（选填）");
    ui().waitFor("已选择头像，点击更换");
    fillForm("账户名由字母和数字组成", "chenchen");
    // Everything but the invite code is filled in, and that alone keeps the button disabled.
    // Below, a repeated password that differs does the same.
    EXPECT_FALSE(ui().isEnabled("注册"));
    ui().fill("邀请码（必填）", standin::inviteCodeOf(lin));
    ui().fill("请再次输入密码", "another");
    EXPECT_FALSE(ui().isEnabled("注册"));
    ui().fill("请再次输入密码", kPassword);
    clickFetching("注册");

    EXPECT_TRUE(ui().seesMessage("注册成功，请使用新账号登录"));
    const standin::Account* created = server.world().findAccount(enterpriseId(), "chenchen");
    ASSERT_TRUE(created);
    EXPECT_NE(created->avatar, "");
    // The sign-in page already holds the new account and password, so agreeing to the terms is all
    // that is left to do.
    ui().click("已阅读并同意");
    ui().click("登录");
    waitForHome(*created);
}

TEST_F(RegistrationScreens, ByPhoneWithTheIdentityCheckWhateverTheModesCase) {
    const QString phone = "13900000007";
    const QString second = standin::seedSecondEnterprise(server).id;
    openRegistration();
    // Edits every reply and not just the next, because the app reads the rules again at each
    // submission. QJsonObject is a value, so the changed data has to be put back into the
    // envelope.
    server.script("/register/properties.tio_x").always().edit([](QJsonObject& envelope) {
        QJsonObject data = envelope["data"].toObject();
        data["identityPolicy"] = QJsonObject{{"enabled", true}, {"verificationMode", "Tencent_Phone_Three_Factor"}};
        envelope["data"] = data;
    });
    askForACodeIn(second, phone);
    // A wrong code is refused at this step, before the identity page opens.
    ui().fill("请输入验证码", "0");
    ui().shoot("account/register_by_phone");
    clickFetching("下一步：实名认证");
    EXPECT_TRUE(ui().seesMessage("验证码不正确"));

    ui().fill("请输入验证码", smsCodeOf(phone));
    clickFetching("下一步：实名认证");
    ui().fill("请输入真实姓名", " 陈晨 ");
    EXPECT_FALSE(ui().isEnabled("提交实名并完成注册"));
    // A leading space and a small x: the request checked below must carry the number trimmed and
    // with a capital X.
    ui().fill("请输入身份证号码", " 11010519491231002x");
    ui().shoot("account/register_identity");
    server.script("/register/2.tio_x").reply(standin::Reply::fail("核验服务繁忙"));
    ui().click("提交实名并完成注册");
    EXPECT_TRUE(ui().seesMessage("核验服务繁忙"));

    // The failure led back to the first step, but the name typed for the check is still there, now
    // without its spaces.
    clickFetching("下一步：实名认证");
    EXPECT_EQ(ui().textOf("请输入真实姓名"), "陈晨");
    ui().click("提交实名并完成注册");
    EXPECT_TRUE(ui().seesMessage("注册成功，请使用新账号登录"));
    EXPECT_EQ(server.lastRequest("/register/2.tio_x").form["idcard"], "11010519491231002X");
    // The sign-in page takes over the enterprise code and the phone number, and stays in phone
    // mode.
    EXPECT_EQ(ui().textOf("请输入企业编码"), second);
    EXPECT_EQ(ui().textOf("请输入账号"), phone);
    EXPECT_TRUE(ui().has("手机注册"));
}

TEST_F(RegistrationScreens, AnIdentityGoesOnlyToAnEnterpriseThatChecksIt) {
    const QString phone = "13900000007";
    const QString second = standin::seedSecondEnterprise(server).id;
    openRegistration();
    askForACodeIn(second, phone);
    ui().fill("请输入验证码", smsCodeOf(phone));
    clickFetching("下一步：实名认证");
    ui().fill("请输入真实姓名", "陈晨");
    ui().fill("请输入身份证号码", "11010519491231002X");
    // The failed attempt leaves a filled identity behind in the app, which the second attempt
    // could send by mistake.
    server.script("/register/2.tio_x").reply(standin::Reply::fail("核验服务繁忙"));
    ui().click("提交实名并完成注册");
    EXPECT_TRUE(ui().seesMessage("核验服务繁忙"));

    // Meanwhile the enterprise stopped checking identities: what was typed for the check is not sent.
    server.family<standin::Registration>().rules(second).identityCheck =
        standin::RegistrationRules::IdentityCheck::None;
    // The button still carries its old text. The click reads the new rules and registers without
    // an identity step.
    clickFetching("下一步：实名认证");
    EXPECT_TRUE(ui().seesMessage("注册成功，请使用新账号登录"));
    const auto& form = server.lastRequest("/register/2.tio_x").form;
    EXPECT_EQ(form["name"], "");
    EXPECT_EQ(form["idcard"], "");
}

TEST_F(RegistrationScreens, TheRulesAreReadAgainAtEverySubmission) {
    openRegistration();
    fillForm("账户名由字母和数字组成", "chenchen");
    // Without a validated enterprise the title has the button's name.
    const Target submit = Target("注册").beside("已阅读并同意");

    // The rules change on the server while the filled form stays open, so only a fresh read at the
    // click can notice it.
    rules().open = false;
    clickFetching(submit);
    EXPECT_TRUE(ui().seesMessage("该企业已关闭注册功能"));

    rules().open = true;
    rules().inviteCodeRequired = true;
    clickFetching(submit);
    EXPECT_TRUE(ui().seesMessage("当前企业要求填写邀请码"));

    ui().fill("邀请码（必填）", standin::inviteCodeOf(lin));
    server.script("/app/getClientConfNew").reply(standin::Reply::busy(5));
    clickFetching(submit);
    EXPECT_TRUE(ui().seesMessage("服务器繁忙，请约5秒后重试"));
    // All three attempts ended before the registration request itself was sent.
    EXPECT_EQ(server.count("/register/3.tio_x"), 0);
}

TEST_F(RegistrationScreens, AnEnterpriseChosenDuringTheUploadDoesNotGetTheRegistration) {
    const QString other = standin::seedSecondEnterprise(server).id;
    openRegistration();
    ui().files().willChoose({savedPicture()});
    ui().click("选择注册头像（选填）");
    ui().waitFor("已选择头像，点击更换");
    fillForm("账户名由字母和数字组成", "chenchen");
    standin::Script& upload = server.script("/register/upload.tio_x").hold();
    clickFetching("注册");
    // The upload must be under way before the enterprise changes; otherwise the new code would
    // simply belong to the submission.
    waitUntil([&] { return upload.waiting() == 1; });

    ui().fill("请输入企业编码", other);
    clickFetching("请设置昵称");
    ui().waitFor("手机注册");
    upload.release();
    EXPECT_TRUE(ui().seesMessage("注册失败，请稍后重试"));
    // The registration goes to neither enterprise: not to the one first meant, nor to the one now
    // in the form.
    EXPECT_EQ(server.count("/register/3.tio_x"), 0);
}

TEST_F(RegistrationScreens, TheRulesOfACodeEditedDuringItsLookupDoNotCount) {
    const QString second = standin::seedSecondEnterprise(server).id;
    openRegistration();
    fillForm("账户名由字母和数字组成", "chenchen");
    standin::Script& rulesOfSecond = server.script("/register/properties.tio_x").hold();
    ui().fill("请输入企业编码", second);
    clickFetching("请设置昵称");
    waitUntil([&] { return rulesOfSecond.waiting() == 1; });

    // The code is put back before the second enterprise's rules, by phone, have come.
    ui().fill("请输入企业编码", enterpriseId());
    const Target submit = Target("注册").beside("已阅读并同意");
    // Submitted while the lookup of the abandoned code is still held, so its late answer meets a
    // form that shows the first enterprise again.
    clickFetching(submit);
    rulesOfSecond.release();
    // Waits for either outcome, so that wrongly applied phone rules are caught by the assertion
    // below.
    waitUntil([&] { return ui().has("手机注册") || (ui().has(submit) && ui().isEnabled(submit)); });
    ASSERT_FALSE(ui().has("手机注册"));
    // The first click has led to neither success nor an error; the second one registers the
    // account.
    EXPECT_EQ(ui().message(), "");

    clickFetching(submit);
    EXPECT_TRUE(ui().seesMessage("注册成功，请使用新账号登录"));
    EXPECT_TRUE(server.world().findAccount(enterpriseId(), "chenchen"));
}

TEST_F(RegistrationScreens, APasswordThatCannotBeRememberedIsNoFailedRegistration) {
    refuseToProtect(kPassword);
    openRegistration();
    fillForm("账户名由字母和数字组成", "chenchen");
    clickFetching("注册");
    EXPECT_TRUE(ui().seesMessage("注册成功，请使用新账号登录"));
    // The refusal to seal the password leaves one event behind and does not change the message of
    // success.
    EXPECT_EQ(events("save_login_credentials").size(), 1);
}

} // namespace

} // namespace quorvia::testing
