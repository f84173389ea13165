#include "support/app/app_test.h"

#include "app/shell/kiv_app.h"
#include "core/diagnostics/kiv_diagnostics.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/media/kiv_media_cache.h"
#include "core/storage/session_store.h"
#include "features/home/ui/main_tab_page.h"
#include "shared/components/image/kiv_media_image_provider.h"
#include "standin/services/bootstrap.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {

AppTest::AppTest() {
    server.family<standin::Bootstrap>().manifest.defaultEnterpriseId = server.world().enterprise().id;
}

AppTest::~AppTest() {
    quit();
}

void AppTest::launch(int profile) {
    if (_application) {
        quit();
        passConnectionSpacing();
    }
    _application = std::make_unique<QuorviaApplication>(
        host_api::Launch{.arguments = {QString("--kiv-profile=%1").arg(profile)}, .messenger = host});
    _driver = std::make_unique<UiDriver>(&_application->root());
}

void AppTest::start(int profile) {
    launch(profile);
    ui().waitFor("验证码登录");
}

void AppTest::startSignedIn(const standin::Account& user, int profile) {
    start(profile);
    signIn(user);
}

void AppTest::quit() {
    if (!_application) {
        return;
    }
    settle();
    await(SessionStore::current()->flush());
    _driver.reset();
    _application.reset();
    KivDiagnostics::reset();
    KivMediaCache::reset();
    KivMediaImageProvider::clearCache();
    settle();
    SessionStore::configureProfile({});
}

void AppTest::submitSignIn(const QString& account, const QString& password) {
    if (!ui().isChecked("已阅读并同意")) {
        ui().click("已阅读并同意");
    }
    ui().fill("请输入账号", account);
    waitUntil([this] { return !appState().busy(); });
    ui().fill("请输入登录密码", password);
    passConnectionSpacing();
    ui().click("登录");
}

void AppTest::signIn(const standin::Account& user) {
    submitSignIn(user.loginName, user.password);
    waitForHome(user);
}

void AppTest::waitForHome(const standin::Account& user) {
    waitUntil([&] { return appState().session() && appState().session()->userId == user.uid(); });
    waitUntil([this] { return find<MainTabPage>() != nullptr; });
}

void AppTest::signOut() {
    await(appState().logout());
    ui().waitFor("验证码登录");
}

void AppTest::passConnectionSpacing() {
    clock.setNow(clock.now() + 5s);
}

KivAppState& AppTest::appState() const {
    return _application->root().findChild<KivApp*>()->appState();
}

QList<Json> AppTest::events(const QString& action) {
    return entriesWithAction(await(KivOperationLog::localLogEntries()), action);
}

QList<Json> AppTest::milestones(const QString& action) {
    return entriesWithAction(await(KivLocalDiagnostics::entries()), action);
}

} // namespace quorvia::testing
