#include "account_journey.h"
#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/storage/profile_files.h"
#include "features/home/ui/main_tab_page.h"
#include "shared/components/kit/navigation/message_bar.h"
#include "standin/account/directory.h"
#include "standin/account/seed.h"
#include "support/core/unwritable_preferences.h"

#include <QAccessible>
#include <QDir>

namespace quorvia::testing {

namespace {

using SignInScreens = AccountJourney;
using SignInJourney = AccountJourney;

TEST_F(SignInScreens, AFirstStartLeadsThroughTheDocumentsToTheHome) {
    standin::Listener& down = server.listen();
    down.stop();
    manifest().domains.prepend({.baseUrl = down.url(), .priority = 1});
    start();
    EXPECT_EQ(ui().textOf("请输入企业编码"), enterpriseId());
    EXPECT_TRUE(ui().has("当前企业：" + server.world().enterprise().name));
    EXPECT_FALSE(ui().isEnabled("登录"));
    ui().shoot("account/sign_in");

    ui().click("用户协议");
    EXPECT_TRUE(ui().sees("十、联系我们"));
    EXPECT_FALSE(ui().has("查看接入第三方 SDK 情况说明"));
    ui().back();
    ui().click("隐私政策");
    ui().shoot("account/privacy_policy");
    ui().click("查看接入第三方 SDK 情况说明");
    ui().click("小米推送 SDK");
    ui().shoot("account/sdk_list");
    ui().click("小米推送隐私说明");
    ASSERT_EQ(shell.opened.size(), 1);
    shell.refuses = true;
    ui().click("小米推送隐私说明");
    EXPECT_TRUE(ui().sees("链接"));
    ui().click("关闭");
    ui().back();
    ui().back();

    ui().fill("请输入账号", " linxiao ");
    ui().fill("请输入登录密码", lin.password);
    ui().click("登录");
    ui().click("暂不同意");
    EXPECT_FALSE(ui().isChecked("已阅读并同意"));
    ui().click("登录");
    ui().waitFor("请同意用户协议与隐私政策");
    ui().shoot("account/agreement_prompt");
    ui().click("同意");
    EXPECT_TRUE(ui().isChecked("已阅读并同意"));
    EXPECT_EQ(server.count("/login.tio_x"), 0);

    ui().click("登录");
    waitForHome(lin);
    ui().shoot("account/home");
    EXPECT_EQ(application().root().findChildren<MainTabPage*>().size(), 1);
    clock.advanceUntil(
        [this] { return find<MainTabPage>()->controller().connectionStatus() == ConnectionStatus::connected; });
    EXPECT_EQ(server.sockets().size(), 1);
    // The record is finished although its page is gone.
    waitUntil([] { return events("auth.login").size() == 2; });
    EXPECT_EQ(events("auth.login").last()["result"], "success");
}

TEST_F(SignInScreens, AToastCoversNoControlOfTheSignInCard) {
    start();
    for (const QSize size : {QSize(1280, 720), QSize(900, 600)}) {
        ui().resize(size);
        submitSignIn(lin.loginName, "not-the-one");
        waitUntil([this] { return ui().navigator().messages().current() == "账号或密码不正确"; });
        ui().settle();
        ui().shoot(u"account/sign_in_toast_%1"_s.arg(size.width()));
        const ui::MessageBar& toast = ui().navigator().messages();
        const QRect shown(toast.mapTo(&ui().window(), QPoint()), toast.size());
        for (const char* control : {"登录", "注册", "验证码登录", "忘记密码", "用户协议", "隐私政策", "导出诊断包"}) {
            EXPECT_FALSE(shown.intersects(ui().rectOf(QString::fromUtf8(control)))) << control << " " << size.width();
        }
        EXPECT_TRUE(ui().seesMessage("账号或密码不正确"));
    }
}

TEST_F(SignInScreens, AnAccountIsOfferedAgainButNeverSignedInByItself) {
    startSignedIn(lin);
    waitUntil([] { return events("auth.login").size() == 2; });

    start();
    EXPECT_FALSE(appState().session());
    EXPECT_EQ(ui().textOf("请输入账号"), lin.loginName);
    EXPECT_TRUE(ui().isEnabled("登录"));

    start(2);
    EXPECT_EQ(ui().textOf("请输入账号"), "");
    ui().waitFor("历史登录账号（1）");
    EXPECT_FALSE(ui().has("林晓"));
    ui().click("历史登录账号（1）");
    ui().shoot("account/saved_accounts");
    ui().click("林晓");
    ui().click("同意");
    waitForHome(lin);

    const QPointer<MainTabPage> firstHome = find<MainTabPage>();
    await(appState().updateNickname("晓晓"));
    EXPECT_EQ(find<MainTabPage>(), firstHome);
    ui().push(new ui::Page);
    signOut();
    signIn(zhou);
    EXPECT_FALSE(firstHome);

    quit();
    for (const int profile : {1, 2}) {
        const QString path = preferencesPath(BuildSettings::current().supportFolder, preferencesBaseName(profile));
        EXPECT_FALSE(readFile(path).contains(lin.password.toUtf8()));
    }
}

// The default enterprise, still being looked up, must not be chosen under the saved account's sign-in.
TEST_F(SignInScreens, ASavedAccountSignsInToItsOwnEnterpriseWhileTheDefaultIsLookedUp) {
    startSignedIn(lin);
    manifest().defaultEnterpriseId = standin::seedSecondEnterprise(server).id;
    standin::Script& entry = server.script("/api/bootstrap/manifest").hold();
    standin::Script& signIn = server.script("/login.tio_x").hold();
    launch(2);
    waitUntil([&] { return entry.waiting() == 1; });
    ui().click("历史登录账号（1）");
    ui().click("林晓");
    ui().click("同意");
    // Time enough for a sign-in, and short of the manifest's time limit.
    const Duration until = clock.elapsed() + 2s;
    clock.advanceUntil([&] { return signIn.waiting() == 1 || clock.elapsed() >= until; }, 10ms);

    entry.release();
    clock.advanceUntil([&] { return signIn.waiting() == 1 && ui().has("请输入企业编码"); }, 10ms);
    ASSERT_EQ(appState().enterprise()->enterpriseId, enterpriseId());
    signIn.release();
    waitForHome(lin);
}

TEST_F(SignInScreens, ADoublePressOnASavedAccountSignsInOnce) {
    startSignedIn(lin);
    start(2);
    ui().click("已阅读并同意");
    ui().click("历史登录账号（1）");
    ui().doubleClick("林晓");
    waitForHome(lin);
    // The first window's sign-in, and one of this window.
    EXPECT_EQ(server.count("/login.tio_x"), 2);
    EXPECT_EQ(application().root().findChildren<MainTabPage*>().size(), 1);
}

TEST_F(SignInJourney, EveryRefusalIsToldAndKeepsTheForm) {
    server.family<standin::Directory>().addWebOnly("7001", "云端商贸", "https://im.example.com");
    start();

    ui().fill("请输入企业编码", "404404");
    EXPECT_FALSE(ui().has("验证码登录"));
    ui().click("请输入账号");
    EXPECT_TRUE(ui().seesMessage("企业不存在，请核对企业号"));

    ui().fill("请输入企业编码", "7001");
    ui().click("请输入账号");
    EXPECT_TRUE(ui().seesMessage("该企业仅提供移动端内嵌网页版，请使用 Android 或 iPhone App"));
    EXPECT_FALSE(ui().hasFocus("请输入账号"));

    ui().fill("请输入企业编码", enterpriseId());
    submitSignIn(lin.loginName, "short");
    EXPECT_TRUE(ui().seesMessage(containing("6")));
    EXPECT_EQ(server.count("/login.tio_x"), 0);
    submitSignIn(lin.loginName, "not-the-one");
    EXPECT_TRUE(ui().seesMessage("账号或密码不正确"));
    EXPECT_EQ(ui().textOf("请输入账号"), lin.loginName);
    EXPECT_EQ(events("auth.login").last()["message"], "账号或密码不正确");

    server.script("/login.tio_x").reply(standin::Reply::rateLimited(5));
    submitSignIn(lin.loginName, lin.password);
    waitUntil([] { return !milestones("native_login_admission_wait").isEmpty(); });
    EXPECT_FALSE(ui().isEnabled("注册"));
    const Json wait = milestones("native_login_admission_wait").first()["details"]["delayMs"];
    clock.advance(std::chrono::milliseconds(wait.asInteger().value()));
    waitForHome(lin);
}

// The server takes the sign-in and never answers it, as one that has stopped.
TEST_F(SignInScreens, ASignInThatGetsNoAnswerSaysSoAndWhenItTriesAgain) {
    start();
    standin::Script& silent = server.script("/login.tio_x").hold().always();
    submitSignIn(lin.loginName, lin.password);
    const Duration pressed = clock.elapsed();
    clock.advanceUntil([this] { return ui().has(containing("服务器未响应")); }, 1s, 2min);
    EXPECT_LE(clock.elapsed() - pressed, 16s);
    EXPECT_TRUE(ui().has(containing("后第 1 次重试，最多重试 5 次")));
    ui().shoot("account/sign_in_waiting");

    const Duration wait = std::chrono::milliseconds(
        milestones("native_login_admission_wait").first()["details"]["delayMs"].asInteger().value());
    clock.advance(wait - 1s);
    EXPECT_TRUE(ui().has(containing("1 秒后第 1 次重试")));
    clock.advance(1s);
    EXPECT_TRUE(ui().has(containing("正在第 1 次重试")));
    // The retry reaches the server over a real socket, which may take a moment on a busy machine.
    waitUntil([&silent] { return silent.hits() == 2; });

    silent.cancel();
    clock.advanceUntil([this] { return ui().has(containing("2 次重试")); }, 1s, 2min);
    clock.advanceUntil([this] { return appState().session().has_value(); }, 1s, 3min);
    waitForHome(lin);
    EXPECT_EQ(server.count("/login.tio_x"), 3);
}

TEST_F(SignInJourney, ACancelOrALeaveEndsTheWaitAtOnceAndLeavesNoRequest) {
    start();
    standin::Script& silent = server.script("/login.tio_x").hold().always();
    submitSignIn(lin.loginName, lin.password);
    clock.advanceUntil([this] { return ui().has("取消登录"); }, 1s, 2min);
    ui().click("取消登录");
    EXPECT_FALSE(appState().busy());
    EXPECT_FALSE(ui().has(containing("服务器未响应")));
    EXPECT_TRUE(ui().isEnabled("登录"));
    clock.advance(10min);
    EXPECT_EQ(silent.hits(), 1);
    EXPECT_EQ(events("auth.login").last()["result"], "cancelled");

    // A press is a try of the user's own, sent at once, and a cancel drops the try that is under way.
    ui().click("登录");
    waitUntil([&] { return silent.hits() == 2; });
    clock.advanceUntil([this] { return ui().has("取消登录"); }, 1s, 2min);
    clock.advanceUntil([&] { return silent.hits() == 3; }, 1s, 3min);
    ui().click("取消登录");
    EXPECT_TRUE(ui().isEnabled("登录"));
    silent.release();
    clock.advance(1min);
    EXPECT_FALSE(await(appState().repository().apiClient()->cookieValue()));
    EXPECT_FALSE(appState().session());
    EXPECT_EQ(server.count("/login.tio_x"), 3);

    // Leaving the page for SMS codes ends its sign-in too.
    server.script("/login.tio_x").hold().always();
    ui().click("验证码登录");
    ui().fill("请输入手机号", lin.phone);
    ui().click("获取验证码");
    EXPECT_TRUE(ui().seesMessage("验证码已发送"));
    ui().fill("请输入验证码", smsCodeOf(lin.phone));
    ui().click("已阅读并同意");
    ui().click("登录");
    waitUntil([this] { return server.count("/login.tio_x") == 4; });
    ui().back();
    EXPECT_FALSE(appState().busy());
    clock.advance(10min);
    EXPECT_EQ(server.count("/login.tio_x"), 4);
}

// Before it signs in, a press may wait for the enterprise's lookup or for what the enterprise offers. A server that
// does not answer those is told of within the first request that it leaves unanswered, and the user can stop the wait
// at once, with nothing left running.
class SignInWaitJourney : public AccountJourney {
protected:
    /// The path is silent from the start; the sign-in goes silent once the page shows what it could get.
    void pressAndCancelWhile(const QString& silent, const std::function<bool()>& pageIsUp) {
        standin::Script& first = server.script(silent).hold().always();
        launch();
        clock.advanceUntil(pageIsUp, 100ms, 1min);
        standin::Script& signIn = server.script("/login.tio_x").hold().always();
        // A tap into the form looks the enterprise up too; that is not the press.
        ui().click("已阅读并同意");
        ui().fill("请输入账号", lin.loginName);
        clock.advanceUntil([this] { return !appState().busy(); }, 500ms, 1min);
        ui().fill("请输入登录密码", lin.password);
        passConnectionSpacing();
        ui().click("登录");
        const Duration pressed = clock.elapsed();
        clock.advanceUntil([this] { return ui().has("取消登录") || ui().isEnabled("登录"); }, 500ms, 2min);
        EXPECT_LE(clock.elapsed() - pressed, 16s);
        EXPECT_TRUE(ui().has(containing("服务器未响应")));
        EXPECT_TRUE(ui().has(containing("重试")));
        EXPECT_TRUE(ui().has("取消登录"));
        ui().shoot("account/sign_in_waiting_before_" + silent.section('/', -1));

        ui().click("取消登录");
        EXPECT_FALSE(appState().busy());
        EXPECT_FALSE(ui().has(containing("服务器未响应")));
        EXPECT_TRUE(ui().isEnabled("登录"));
        // The press's own lookup has ended with its request; the page still looks its default up now and then.
        EXPECT_LE(signIn.hits(), 1);
        clock.advance(10min);
        EXPECT_EQ(server.count("/login.tio_x"), signIn.hits());
        EXPECT_LE(signIn.hits(), 1);

        // The next press is a try of its own.
        for (standin::Script* script : {&first, &signIn}) {
            script->cancel();
            script->release();
        }
        ui().click("登录");
        clock.advanceUntil([this] { return appState().session().has_value(); }, 1s, 2min);
        waitForHome(lin);
    }
};

TEST_F(SignInWaitJourney, AWaitForWhatTheEnterpriseOffersIsToldAndCanBeStopped) {
    pressAndCancelWhile("/app/getClientConfNew",
                        [this] { return ui().has("当前企业：" + server.world().enterprise().name); });
}

TEST_F(SignInWaitJourney, AWaitForTheEnterpriseLookupIsToldAndCanBeStopped) {
    // The lookup goes on to the next address after one that did not answer.
    for (const int priority : {2, 3}) {
        manifest().domains.append({.baseUrl = server.listen().url(), .priority = priority});
    }
    pressAndCancelWhile("/api/company/searchById", [this] {
        return ui().navigator().messages().current() == "默认企业连接失败，请检查网络或输入正确企业编码";
    });
}

// However the server keeps it waiting, each step of the sign-in ends within its ten minutes, and the log says what the
// user saw.
TEST_F(SignInJourney, ASignInThatTheServerKeepsWaitingEndsInWordsWithinItsTime) {
    start();
    struct Case {
        const char* name;
        /// Answers the scripts to end after the case.
        std::function<std::vector<standin::Script*>()> script;
        QString shown;
    };
    const Case cases[] = {
        {"silent", [&] { return std::vector{&server.script("/login.tio_x").hold().always()}; },
         "服务器连接失败，请检查网络后重试"},
        // The sign-in is let in after two waits, and its second step is held back until the time is up.
        {"busy at each step",
         [&] {
             server.script("/login.tio_x").reply(standin::Reply::rateLimited(100)).times(2);
             return std::vector{&server.script("/user/curr").reply(standin::Reply::rateLimited(100)).always()};
         },
         "服务器繁忙，请稍后重试"},
    };
    for (const Case& scenario : cases) {
        const std::vector<standin::Script*> scripts = scenario.script();
        const int asked = server.count("/user/curr");
        submitSignIn(lin.loginName, lin.password);
        Duration stepStarted = clock.elapsed();
        clock.advanceUntil([&] { return !appState().busy() || server.count("/user/curr") > asked; }, 1s, 30min);
        EXPECT_LE(clock.elapsed() - stepStarted, 10min + 15s) << scenario.name;
        stepStarted = clock.elapsed();
        clock.advanceUntil([this] { return !appState().busy(); }, 1s, 30min);
        EXPECT_LE(clock.elapsed() - stepStarted, 10min + 15s) << scenario.name;
        EXPECT_TRUE(ui().seesMessage(scenario.shown)) << scenario.name;
        EXPECT_EQ(events("auth.login").last()["message"], scenario.shown) << scenario.name;
        EXPECT_TRUE(ui().isEnabled("登录")) << scenario.name;
        for (standin::Script* script : scripts) {
            script->cancel();
        }
    }
}

TEST_F(SignInJourney, AHiddenEnterpriseFieldStillCountsAndEnterSubmits) {
    manifest().enterpriseInputVisible = false;
    start();
    EXPECT_FALSE(ui().has("请输入企业编码"));
    ui().click("记住账号");
    EXPECT_FALSE(ui().isChecked("记住密码"));
    ui().click("记住密码");
    EXPECT_TRUE(ui().isChecked("记住账号"));

    ui().click("已阅读并同意");
    ui().fill("请输入账号", lin.loginName);
    ui().press(Qt::Key_Return);
    ui().type(lin.password);
    ui().press(Qt::Key_Return);
    waitForHome(lin);
}

// A screen reader sets a field's whole value; dictation inserts where it is told.
TEST_F(SignInJourney, TextPutInWithoutTypingSignsIn) {
    start();
    ui().click("已阅读并同意");
    const auto accessible = [this](const QString& field) {
        return QAccessible::queryAccessibleInterface(ui().widget(field));
    };
    accessible("请输入账号")->setText(QAccessible::Value, lin.loginName);
    accessible("请输入登录密码")->editableTextInterface()->insertText(0, lin.password);
    ui().settle();
    EXPECT_TRUE(ui().isEnabled("登录"));
    ui().click("登录");
    waitForHome(lin);
}

TEST_F(SignInJourney, AnUnknownDefaultEnterpriseLeavesTheFormUsable) {
    manifest().defaultEnterpriseId = "404404";
    launch();
    EXPECT_TRUE(ui().seesMessage("默认企业连接失败，请检查网络或输入正确企业编码"));
    // The server has answered: asking it again would not change its answer.
    const auto lookups = server.count("/api/company/searchById");
    clock.advance(10min);
    EXPECT_EQ(server.count("/api/company/searchById"), lookups);
    ui().fill("请输入企业编码", enterpriseId());
    signIn(lin);
}

// No route answered the probe at the start: that is the network's doing, not the administrator's.
TEST_F(SignInJourney, AServerThatDoesNotAnswerIsToldSoAndSignInWorksOnceItAnswers) {
    standin::Script& down = server.script("/health").reply(standin::Reply::raw(503)).always();
    launch();
    waitUntil([this] { return appState().repository().apiClient()->isRoutingSuspended(); });
    submitSignIn(lin.loginName, lin.password);
    EXPECT_TRUE(ui().seesMessage("服务器连接失败，请检查网络后重试"));
    EXPECT_EQ(server.count("/login.tio_x"), 0);

    down.cancel();
    submitSignIn(lin.loginName, lin.password);
    waitForHome(lin);
}

// A first start while the server cannot be reached: nothing retries the user's sign-in, so nothing promises it, but
// the page looks the default enterprise up again by itself.
TEST_F(SignInJourney, AFirstStartWithoutTheServerCatchesUpOnceItAnswers) {
    standin::Script& unreachable = server.script("/api/company/searchById").cut().always();
    launch();
    EXPECT_TRUE(ui().seesMessage("默认企业连接失败，请检查网络或输入正确企业编码"));
    submitSignIn(lin.loginName, lin.password);
    EXPECT_TRUE(ui().seesMessage("服务器连接失败，请检查网络后重试"));
    EXPECT_FALSE(ui().has(containing("正在尝试重新连接")));
    EXPECT_FALSE(ui().has(containing("当前企业：")));

    unreachable.cancel();
    clock.advanceUntil(
        [this] { return ui().has("当前企业：" + server.world().enterprise().name) && ui().has("验证码登录"); }, 1s,
        1min);
    EXPECT_EQ(server.count("/login.tio_x"), 0);
}

// A code that the user typed while the server was away is the user's to submit: the page stops looking up its own.
TEST_F(SignInJourney, ACodeTypedWhileTheServerIsAwayIsNotLookedUpUnasked) {
    standin::Script& unreachable = server.script("/api/company/searchById").cut().always();
    launch();
    EXPECT_TRUE(ui().seesMessage("默认企业连接失败，请检查网络或输入正确企业编码"));
    ui().fill("请输入企业编码", "777777");
    const auto lookups = server.count("/api/company/searchById");

    unreachable.cancel();
    clock.advance(10min);
    EXPECT_EQ(server.count("/api/company/searchById"), lookups);
    EXPECT_EQ(ui().textOf("请输入企业编码"), "777777");
    EXPECT_FALSE(ui().has(containing("当前企业：")));
}

// Without the manifest the page does not even know its default; it learns it once the server answers.
TEST_F(SignInJourney, AFirstStartWithoutAnyAnswerLearnsTheDefaultEnterpriseOnceTheServerAnswers) {
    standin::Script& noManifest = server.script("/api/bootstrap/manifest").cut().always();
    standin::Script& noLookup = server.script("/api/company/searchById").cut().always();
    launch();
    ui().waitFor("请输入企业编码");
    waitUntil([this] { return !appState().busy(); });
    EXPECT_EQ(ui().textOf("请输入企业编码"), "");

    noManifest.cancel();
    noLookup.cancel();
    clock.advanceUntil(
        [this] { return ui().has("当前企业：" + server.world().enterprise().name) && ui().has("验证码登录"); }, 1s,
        1min);
    EXPECT_EQ(ui().textOf("请输入企业编码"), enterpriseId());
}

TEST_F(SignInJourney, WhatTheEnterpriseOffersAppearsOnceItsOptionsCanBeHad) {
    standin::Script& unavailable =
        server.script("/app/getClientConfNew").reply(standin::Reply::fail("维护中")).always();
    launch();
    ui().waitFor("当前企业：" + server.world().enterprise().name);
    waitUntil([&] { return unavailable.hits() > 0 && !appState().busy(); });
    EXPECT_FALSE(ui().has("验证码登录"));

    unavailable.cancel();
    clock.advanceUntil([this] { return ui().has("验证码登录"); }, 1s, 1min);
}

// A server that keeps failing is not asked every few seconds all day, nor while another page covers this one.
TEST_F(SignInJourney, OptionsThatCannotBeHadAreAskedForLessOftenAndNotWhileThePageIsCovered) {
    standin::Script& unavailable =
        server.script("/app/getClientConfNew").reply(standin::Reply::fail("维护中")).always();
    launch();
    ui().waitFor("当前企业：" + server.world().enterprise().name);
    waitUntil([&] { return unavailable.hits() > 0 && !appState().busy(); });
    ui().click("用户协议");
    ui().waitFor("返回");
    const auto beforeCovered = unavailable.hits();
    clock.advance(4min);
    EXPECT_EQ(unavailable.hits(), beforeCovered);
    ui().back();
    waitUntil([&] { return unavailable.hits() > beforeCovered; });

    const auto beforeLater = unavailable.hits();
    clock.advance(10min);
    EXPECT_LT(unavailable.hits() - beforeLater, 10);

    unavailable.cancel();
    ui().click("用户协议");
    ui().waitFor("返回");
    ui().back();
    clock.advanceUntil([this] { return ui().has("验证码登录"); }, 100ms, 5s);
}

TEST_F(SignInJourney, ATapIntoTheFormSelectsNoOtherEnterpriseUnderAWaitingSignIn) {
    const QString other = standin::seedSecondEnterprise(server).id;
    manifest().defaultEnterpriseId.clear();
    launch();
    ui().waitFor("请输入企业编码");
    ui().fill("请输入企业编码", enterpriseId());
    standin::Script& configuration = server.script("/app/getClientConfNew").hold();
    submitSignIn(lin.loginName, lin.password);
    waitUntil([&] { return configuration.waiting() == 1; });

    ui().fill("请输入企业编码", other);
    ui().click("请输入账号");
    waitUntil([this] { return !appState().busy(); });
    ASSERT_EQ(appState().enterprise()->enterpriseId, enterpriseId());
    configuration.release();
    waitForHome(lin);
}

TEST_F(SignInJourney, AnotherEnterpriseThatCannotBeStoredLeavesTheFirstChosen) {
    const QString other = standin::seedSecondEnterprise(server).id;
    start();
    ui().fill("请输入企业编码", enterpriseId());
    ui().click("请输入账号");
    ASSERT_TRUE(ui().sees(containing("当前企业：")));

    // The disk keeps what it had while the file cannot be replaced.
    {
        const UnwritablePreferences full;
        const ExpectedErrors errors;
        ui().fill("请输入企业编码", other);
        ui().click("请输入账号");
        EXPECT_TRUE(ui().seesMessage(u"无法写入数据文件夹 %1，请确认它可以写入且磁盘仍有空间"_s.arg(
            QDir::toNativeSeparators(BuildSettings::current().supportFolder))));
        waitUntil([this] { return !appState().busy(); });
    }
    EXPECT_EQ(appState().enterprise()->enterpriseId, enterpriseId());

    ui().fill("请输入企业编码", enterpriseId());
    EXPECT_TRUE(ui().sees(containing("当前企业：")));
    submitSignIn(lin.loginName, lin.password);
    waitForHome(lin);
}

TEST_F(SignInJourney, APasswordThatCannotBeRememberedIsNoFailedSignIn) {
    refuseToProtect(lin.password);
    startSignedIn(lin);
    waitUntil([] { return events("auth.login").size() == 2; });
    EXPECT_EQ(events("auth.login").last()["result"], "success");
    EXPECT_EQ(events("save_login_credentials").size(), 1);
    EXPECT_EQ(ui().message(), "");
}

TEST_F(SignInScreens, AnSmsCodeSignsInAndOnlyThePhoneIsRemembered) {
    start();
    ui().click("验证码登录");
    ui().click("获取验证码");
    EXPECT_TRUE(ui().seesMessage("请输入手机号"));
    ui().fill("请输入手机号", lin.phone);
    ui().click("获取验证码");
    EXPECT_TRUE(ui().seesMessage("验证码已发送"));
    EXPECT_FALSE(ui().isEnabled("60s"));
    ui().shoot("account/sms_sign_in");
    clock.advance(59s);
    EXPECT_TRUE(ui().has("1s"));
    clock.advance(1s);
    EXPECT_TRUE(ui().isEnabled("获取验证码"));

    ui().click("已阅读并同意");
    ui().fill("请输入验证码", "0");
    ui().click("登录");
    EXPECT_TRUE(ui().seesMessage("验证码不正确"));
    ui().fill("请输入验证码", smsCodeOf(lin.phone));
    ui().click("登录");
    waitForHome(lin);
    EXPECT_EQ(ui().navigator().routes().size(), 1U);

    signOut();
    EXPECT_EQ(ui().textOf("请输入账号"), lin.phone);
    EXPECT_FALSE(ui().isChecked("记住密码"));
    EXPECT_FALSE(ui().has(containing("历史登录账号")));
}

} // namespace

} // namespace quorvia::testing
