#include "account_journey.h"
#include "app/shell/boot_page.h"
#include "app/shell/kiv_app.h"
#include "base/files.h"
#include "base/worker.h"
#include "core/config/build_settings.h"
#include "core/privacy/privacy_consent_store.h"
#include "core/storage/profile_files.h"
#include "core/storage/session_store.h"
#include "features/auth/ui/windows_version_blocked_page.h"
#include "features/navigation/screen_opener.h"
#include "standin/account/brand_accounts.h"
#include "standin/account/directory.h"
#include "support/core/unwritable_preferences.h"

#include <QDir>
#include <QThread>

namespace quorvia::testing {

namespace {

using ShellScreens = AccountJourney;
using ShellJourney = AccountJourney;

// Creates the folder first, since opening a file does not. A failed ASSERT_TRUE leaves only this
// function, so the calling test would run on without its file. The content is flushed when the
// file goes out of scope.
void plant(const QString& folder, const QString& name, const QByteArray& content) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST_F(ShellScreens, TheSplashIsPackaged) {
    UiDriver driver;
    auto* page = driver.show(new BootPage);
    // It is decoded off the UI thread.
    settle();
    // A page filled with one flat colour would have equal corners, so two that differ show that a
    // picture was painted.
    const QImage shown = page->grab().toImage();
    EXPECT_NE(shown.pixel(0, 0), shown.pixel(shown.width() - 1, shown.height() - 1));
    driver.shoot("account/splash");
}

TEST_F(ShellJourney, TheSplashShowsUntilTheStateIsRestored) {
    const HostConnection connection(host);
    UiDriver driver;
    auto* app = new KivApp;
    EXPECT_TRUE(app->findChild<BootPage*>());
    driver.show(app);
    EXPECT_TRUE(driver.sees("密码登录"));
    settle();
    EXPECT_FALSE(app->findChild<BootPage*>());
}

TEST_F(ShellScreens, ARetiredVersionShowsOnlyTheNotice) {
    server.family<standin::Directory>().forceUpdate(enterpriseId(), "3.4.0", "https://example.com/get");
    launch();
    ui().waitFor("该版本已停止运营");
    // 3.3.156 is below 3.4.0 because 3 is less than 4 in the second part, whatever the third part
    // says. The one version given to the server fills both the lowest and the latest line.
    EXPECT_TRUE(ui().has("当前：3.3.156+39960\n最低可用：3.4.0\n最新：3.4.0"));
    EXPECT_FALSE(ui().has("登录"));
    ui().shoot("account/blocked_version");
    ui().click("下载 Windows 新版");
    EXPECT_EQ(shell.opened, QStringList{"https://example.com/get"});
}

TEST_F(ShellJourney, TheNoticeAlsoReplacesAHome) {
    startSignedIn(lin);
    server.family<standin::Directory>().forceUpdate(enterpriseId(), "3.4.0", "");
    // The client is already signed in when the update is forced, so it resolves its enterprise
    // again to learn of it. The address is empty, which leaves the button disabled.
    await(appState().resolveEnterprise(enterpriseId()));
    EXPECT_FALSE(ui().isEnabled("下载 Windows 新版"));
}

TEST_F(ShellJourney, OnlyAWebAddressIsOpenedAsTheDownloadPage) {
    UiDriver driver;
    // Without a host, under a web scheme or another, and with a host under another scheme.
    for (const char* address :
         {"file:///C:/setup.exe", R"(\\share\setup.exe)", "C:/setup.exe", "ms-settings:about", "https:///setup.exe",
          "http:setup.exe", "smb://server/setup.exe", "ftp://host/setup.exe", "file://server/share/setup.exe"}) {
        driver.show(new WindowsVersionBlockedPage({.downloadUrl = address}));
        driver.click("下载 Windows 新版");
    }
    // The list gathers what all nine pages tried to open, so one check after the loop covers each
    // address.
    EXPECT_EQ(shell.opened, QStringList());
}

TEST_F(ShellScreens, ABrandAccountIsUnboundAfterAFailedLoad) {
    auto& brands = server.family<standin::BrandAccounts>();
    brands.bind(lin.id, "honor");
    startSignedIn(lin);
    // The reply holds for one request: the first load fails, and the reload reaches the binding
    // made above.
    server.script("/user/brandAccount/bindings.tio_x").reply(standin::Reply::fail("暂时无法读取"));
    ScreenOpener::current().openBrandAccountBindings();
    ui().waitFor("暂时无法读取");
    ui().click("重新加载");
    ui().waitFor("已绑定：138****0001");
    EXPECT_FALSE(ui().has("苹果账号"));
    EXPECT_FALSE(ui().isEnabled(Target("绑定").nth(1)));
    ui().shoot("account/brand_accounts");
    ui().click("重新授权");
    EXPECT_TRUE(ui().seesMessage("荣耀账号授权仅支持 Android 设备"));

    ui().click("解除绑定");
    ui().click("解除");
    EXPECT_TRUE(ui().seesMessage("荣耀账号授权已解除"));
    // Both sides are checked, the server here and the page below, as the message alone would not
    // prove that the binding is gone.
    EXPECT_FALSE(brands.isBound(lin.id, "honor"));
    EXPECT_FALSE(ui().has("解除绑定"));
}

TEST_F(ShellJourney, AnExpiredSessionLeadsBackToTheSignInPage) {
    startSignedIn(lin);
    // Ends the session on the server only; the client finds out when it is told to confirm the
    // expiry.
    server.world().endSessionsOf(lin.id);
    EXPECT_TRUE(await(appState().confirmAndHandleSessionExpired()));
    EXPECT_TRUE(ui().sees("密码登录"));
}

TEST_F(ShellScreens, ACrashIsOfferedUntilItsBundleIsSaved) {
    const BuildSettings& settings = BuildSettings::current();
    // One marker and no dump are planted, which gives the 1 and 0 in the message after saving.
    plant(settings.temporaryFolder, "quorvia-native-crash-profile-1-77-1300.jsonl", "{}\n");
    // Not valid JSON, so the same start also has to recover the preferences of profile 1.
    plant(settings.supportFolder, preferencesBaseName(1) + ".json", "{ not json");

    launch();
    ui().waitFor("检测到上次异常退出");
    waitUntil([this] { return appState().enterprise().has_value(); });
    ui().shoot("account/crash_offer");
    // The folder does not exist, so saving fails. The offer must survive that and come back at the
    // next launch.
    ui().files().willChoose({testPath("no/such/folder/crash.zip")});
    ui().click("下载报错包");
    EXPECT_TRUE(ui().seesMessage("报错包下载失败，请重新选择保存位置"));

    launch();
    ui().waitFor("检测到上次异常退出");
    ui().files().willChoose({testPath("crash.zip")});
    ui().click("下载报错包");
    EXPECT_TRUE(ui().seesMessage("报错包已下载：1 个标记、0 个转储，请发送给维护者"));

    start();
    EXPECT_FALSE(ui().has("检测到上次异常退出"));
    // The file was broken once, so only one recovery may be on record after three starts.
    EXPECT_EQ(milestones("windows_preferences_recovered").size(), 1);
}

TEST_F(ShellJourney, LifecycleNavigationAndUncaughtFailuresAreLogged) {
    const ExpectedErrors errors;
    start();
    application().setLifecycleState(host_api::LifecycleState::hidden);
    // On an empty list value(0) gives a default entry, so a missing event fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(events("hidden").value(0)["details"], json(R"({"platform": "windows", "page": "login"})"));

    ui().click("用户协议");
    ui().back();
    EXPECT_EQ(events("pop").value(0)["details"]["route"], "PrivacyDocumentPage");

    signIn(lin);
    EXPECT_EQ(events("push").last()["details"]["route"], "MainTabPage");

    application().reportError(std::make_exception_ptr(Error("lost")));
    EXPECT_EQ(events("qt_error").value(0)["message"], "lost");
}

/// Keeps the UI thread busy while each step runs, so that timers are due at the moment when the step reports back.
Task<> writeInSteps() {
    for (int step = 0; step < 10; ++step) {
        // The step is awaited only after the sleep. Ten steps of 20 ms keep the write going for at
        // least 200 ms.
        const Task<> write = runOnWorker([] {});
        QThread::msleep(20);
        co_await write;
    }
}

// On the real clock, as the fake one lets everything settle before a timer fires.
TEST(ShellExit, WaitsForEveryStepOfAWrite) {
    const TestServer server;
    FakeHost host;
    QuorviaApplication application({.arguments = {}, .messenger = host});
    settle();

    const Task<> write = writeInSteps();
    // Empty until the callback runs, then whether the write was done at that moment. An exit
    // between two steps would store false.
    std::optional<bool> writtenAtExit;
    application.finishPendingWrites([&] { writtenAtExit = write.isDone(); });
    waitUntil([&] { return writtenAtExit.has_value(); });
    EXPECT_TRUE(*writtenAtExit);
}

// What the preferences could not take while the disk was full, such as a cookie, is written when the client ends.
TEST(ShellExit, WritesWhatThePreferencesCouldNotTakeBefore) {
    const TestServer server;
    FakeHost host;
    QuorviaApplication application({.arguments = {}, .messenger = host});
    settle();
    // An optional, so that the block on the preferences can be lifted halfway through the test.
    std::optional<UnwritablePreferences> full(std::in_place);
    awaitFailure<UnwritableDataFolderException>(SessionStore::current()->writeString("kiv.cookie", "kept"));
    // Taken before the reset, which destroys the object that knows the path.
    const QString path = full->path();
    full.reset();

    bool ended = false;
    application.finishPendingWrites([&] { ended = true; });
    waitUntil([&] { return ended; });
    // Nothing writes the value a second time here, so finding it shows that the failed write was
    // kept and made up for at the end.
    EXPECT_TRUE(readFile(path).contains("kept"));
}

TEST_F(ShellJourney, ConsentIsNotStoredByAStartAndHoldsForEveryProfile) {
    start();
    EXPECT_FALSE(await(PrivacyConsentStore::isAccepted()));
    await(PrivacyConsentStore::accept());
    // Another profile, which never accepted anything itself, must see the consent given under the
    // first.
    start(2);
    EXPECT_TRUE(await(PrivacyConsentStore::isAccepted()));
}

} // namespace

} // namespace quorvia::testing
