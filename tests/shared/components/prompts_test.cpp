/*
 * Covers the dialogs that ask the user to update the app or to grant microphone and camera access.
 * The update tests put a release on the test server, run a check through the API client and answer
 * the dialog, then look at the address handed to the shell. The permission tests set what the fake
 * host allows and compare the prompt's answer, message and log entry. Prompts are tasks: a test
 * starts one, acts on the dialog while it is pending and then awaits the result.
 */
#include "core/network/api_client.h"
#include "core/platform/host_channel.h"
#include "core/storage/session_store.h"
#include "shared/components/kit/kit.h"
#include "shared/components/permissions/kiv_media_permission_dialog.h"
#include "shared/components/update/app_update_prompter.h"
#include "standin/services/system.h"
#include "support/fake_clock.h"
#include "support/host/fake_host.h"
#include "support/services/fake_shell.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const QString kVersionPath = "/sys/version.tio_x";
const QString kBadAddress = "更新地址无效，请联系管理员配置下载地址";

// The text "1" raises a flag just as the number 1 does, while 2 and true do not. The version is
// trimmed, from " 4 " to "4", and a reply whose data is missing or not an object gives the default
// value.
TEST(AppUpdate, OnlyTheIntegerOneRaisesAFlag) {
    EXPECT_EQ(KivAppUpdate::fromResponse(json(R"({"data": {"updateflag": "1", "forceflag": 1, "version": " 4 "}})")),
              (KivAppUpdate{.updateAvailable = true, .forced = true, .version = "4"}));
    for (const char* reply : {R"({"data": {"updateflag": 2, "forceflag": true}})", R"({"data": [1]})", "{}"}) {
        EXPECT_EQ(KivAppUpdate::fromResponse(json(reply)), KivAppUpdate{}) << reply;
    }
}

// Member order matters: release refers into server, and updates is built from api. The constructor
// body runs after them all and points the client at the test server before a test begins.
class UpdateScreens : public ::testing::Test {
protected:
    UpdateScreens() { await(api->configure(server.url())); }

    FakeClock clock;
    TestServer server;
    // Assigning to this changes what the server offers at the next check; left unset, the app
    // counts as up to date.
    std::optional<standin::Release>& release = server.family<standin::System>().release;
    FakeShell shell;
    std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>(SessionStore::current(), clock, Random::current());
    AppUpdatePrompter updates{api};
    UiDriver ui;
    ui::Page* page = ui.show(new ui::Page);
};

TEST_F(UpdateScreens, AnOptionalUpdateIsPostponedAndStaysUnseenUntilAskedFor) {
    release = {
        .version = "3.4.0", .notes = "1. 群聊支持批量导入成员\n2. 修复了若干问题", .manualUrl = "/media/setup.exe"};
    int changes = 0;
    QObject::connect(&updates, &AppUpdateService::changed, [&] { ++changes; });

    const Task<> automatic = updates.checkAndPrompt(page);
    updates.checkAndPrompt(page);
    ASSERT_TRUE(ui.sees("3.3.156+39960 → 3.4.0"));
    // Both checks have reached the server before the dialog is answered, so the second one
    // overlaps the first.
    waitUntil([&] { return server.count(kVersionPath) == 2; });
    ui.shoot("components/update");
    ui.click("稍后更新");
    await(automatic);
    // Postponing a dialog that came up by itself does not count as having seen the update.
    EXPECT_TRUE(updates.hasUnseenUpdate());

    updates.checkAndPrompt(page, true);
    // The asked-for check clears the mark while its dialog is still open, before any button is
    // pressed.
    waitUntil([&] { return !updates.hasUnseenUpdate(); });
    ui.click("下载更新");
    EXPECT_TRUE(ui.seesNo("发现新版本"));
    // The release gives a path, which is resolved against the server's address before it is
    // opened.
    EXPECT_THAT(shell.opened, ElementsAre(server.url("/media/setup.exe")));

    await(updates.check());
    // Four checks have run by now, but changed fired twice: finding the same release again does
    // not signal.
    EXPECT_EQ(changes, 2);
}

TEST_F(UpdateScreens, AForcedUpdateCannotBeDismissed) {
    release = {.version = "4.0.0", .forced = true, .url = "https://download.example/setup.exe"};
    updates.checkAndPrompt(page);
    ASSERT_TRUE(ui.sees("发现强制更新"));

    // Escape, a click beside the dialog and even a started download all have to leave it open.
    ui.press(Qt::Key_Escape);
    ui.clickAt({5, 5});
    ui.click("下载更新");

    EXPECT_TRUE(ui.has("发现强制更新"));
    EXPECT_FALSE(ui.has("稍后更新"));
    EXPECT_THAT(shell.opened, ElementsAre("https://download.example/setup.exe"));
}

TEST_F(UpdateScreens, ABadAddressKeepsTheDialogOpen) {
    for (const char* url : {"", "https://download.example/a?b=c", "/file:///C:/x.exe"}) {
        release = {.version = "4.0.0", .url = QString::fromUtf8(url)};
        const Task<> prompt = updates.checkAndPrompt(page);
        ui.click("下载更新");
        EXPECT_TRUE(ui.seesMessage(kBadAddress)) << url;
        // The dialog is still there to be postponed after the error, and awaiting the prompt ends
        // this round before the next release is set.
        ui.click("稍后更新");
        await(prompt);
    }
    // Takes away the base address that a relative download path needs.
    await(api->suspendRouting());
    EXPECT_FALSE(await(updates.openDownloadPage({.url = "calc.exe"}))) << "without a base it would name a program";
    EXPECT_THAT(shell.opened, IsEmpty());
}

TEST_F(UpdateScreens, OnlyACheckThatWasAskedForTellsOfNothingNew) {
    // The first failure goes to the quiet check and the second to the asked-for one. After that
    // the server answers normally, with no release to offer, so the second half tests "nothing
    // new" instead of "failed".
    server.script(kVersionPath).reply(standin::Reply::fail("维护中")).times(2);
    await(updates.checkAndPrompt(page));
    EXPECT_EQ(ui.message(), "");
    await(updates.checkAndPrompt(page, true));
    EXPECT_TRUE(ui.seesMessage("检查更新失败：维护中"));

    await(updates.checkAndPrompt(page));
    EXPECT_EQ(ui.message(), "");
    await(updates.checkAndPrompt(page, true));
    EXPECT_TRUE(ui.seesMessage("当前已是最新版本 3.3.156+39960"));
}

TEST_F(UpdateScreens, AClosedScreenGetsNoDialogAndSeesNothing) {
    release = {.version = "4.0.0"};
    const Task<> prompt = updates.checkAndPrompt(page, true);
    // Replaces the page while its check is still pending, so the prompt must cope with a screen
    // that has gone.
    ui.show(new ui::Page);

    await(prompt);

    EXPECT_FALSE(ui.has("发现新版本"));
    // Although this check was asked for, no dialog was shown, so the update stays marked as
    // unseen.
    EXPECT_TRUE(updates.hasUnseenUpdate());
}

class PermissionScreens : public ::testing::Test {
protected:
    // Reads the latest prompt event, so it has to be called after the prompt has been awaited.
    Json ending() const { return log.events("media.permission_prompt").last(); }

    FakeClock clock;
    TestServer server;
    FakeHost host;
    HostConnection connection{host};
    RecordedLog log;
    UiDriver ui;
    ui::Page* page = ui.show(new ui::Page);
};

TEST_F(PermissionScreens, ADeniedMicrophoneLeadsToThePrivacySettings) {
    // With nothing denied the answer is true straight away, without a dialog to click.
    EXPECT_TRUE(await(ensureKivMediaPermissionPrompt(page, true)));
    host.desktop().microphoneAllowed = false;

    const Task<bool> prompt = ensureKivMediaPermissionPrompt(page, false);
    ASSERT_TRUE(ui.sees("需要麦克风权限"));
    // A click beside the dialog must not close it; the button is still needed two lines on.
    ui.clickAt({5, 5});
    ui.shoot("components/media_permission");
    ui.click("去开启权限");

    // Opening the settings is not a grant: the answer is false and the user has to press the call
    // button again. The success logged below therefore does not mean that access was given.
    EXPECT_FALSE(await(prompt));
    EXPECT_EQ(host.calls().back().call.method, "openSettings");
    EXPECT_TRUE(ui.seesMessage("请在系统设置开启权限，返回后重新点击通话按钮"));
    EXPECT_EQ(ending()["result"], "success");
}

TEST_F(PermissionScreens, DecliningAndUnopenedSettingsAreExplained) {
    // The camera alone is denied, yet the title names both devices because the prompt is for a
    // video call.
    host.desktop().cameraAllowed = false;
    // The call to the host succeeds but reports that nothing was opened, which must be explained
    // differently from the user cancelling.
    host.script("openSettings", [](const auto&) { return host_api::Success{false}; });
    const struct {
        QString button, message, logged;
    } cases[] = {
        {"取消", "未开启音视频权限，无法拨打或接听", "用户取消权限设置"},
        {"去开启权限", "无法打开系统隐私设置，请手动开启音视频权限", "无法打开系统隐私设置"},
    };
    for (const auto& [button, message, logged] : cases) {
        const Task<bool> prompt = ensureKivMediaPermissionPrompt(page, true);
        ASSERT_TRUE(ui.sees("需要麦克风和摄像头权限"));
        ui.click(button);
        EXPECT_FALSE(await(prompt));
        EXPECT_TRUE(ui.seesMessage(message));
        EXPECT_EQ(ending()["message"], logged);
    }
}

} // namespace
} // namespace quorvia::testing
