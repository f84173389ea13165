#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/platform/app_lifecycle.h"
#include "features/mine/ui/hub/brand_authorization_mine_tile.h"
#include "features/mine/ui/my_qr_code_page.h"
#include "mine_fixture.h"
#include "support/environment.h"

#include <QTest>

#include <zbar.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

// ZBar's Y800 format is one grey byte per pixel with no notion of row padding, while QImage pads
// rows to four bytes. Passing bytesPerLine as the width keeps rows aligned: a picture 5 pixels
// wide has rows of 8 bytes, and a width of 5 would shear it. The padding merely becomes extra
// columns. The result is empty unless exactly one symbol is found.
QString scan(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    zbar::Image image(unsigned(grey.bytesPerLine()), unsigned(grey.height()), "Y800", grey.constBits(),
                      static_cast<unsigned long>(grey.sizeInBytes()));
    // The ZBar image points into grey's pixels and does not copy them, so grey has to stay alive
    // and unchanged until the scan is over.
    zbar::ImageScanner scanner;
    return scanner.scan(image) == 1 ? QString::fromStdString(image.symbol_begin()->get_data()) : QString();
}

class MineScreens : public MineTest {
protected:
    // Counts whatever calls() holds, so after a repeated action the expected number is the sum and
    // not the latest step alone.
    [[nodiscard]] qsizetype hostCalls(const QString& method) const {
        return std::ranges::count(host.calls(), method, [](const auto& recorded) { return recorded.call.method; });
    }
};

TEST_F(MineScreens, ShowsTheUserAndCapsTheListOnlyInAWideWindow) {
    showTab();
    EXPECT_TRUE(ui.sees("林晓"));
    EXPECT_TRUE(ui.sees("UID " + me.uid()));
    EXPECT_TRUE(ui.sees("Quorvia Desktop · 3.3.156+39960"));
    EXPECT_FALSE(ui.has("注销账号"));
    ui.shoot("mine/tab");

    // 899 and 900 lie on either side of the layout's breakpoint. One pixel less and the row spans
    // nearly the whole window; at 900 it is held to 760 and centred, so its middle is at 900 / 2 =
    // 450, give or take rounding.
    ui.resize({899, 720});
    const QRect narrow = ui.rectOf("个人资料");
    ui.resize({900, 720});
    const QRect wide = ui.rectOf("个人资料");
    EXPECT_GT(narrow.width(), 840);
    EXPECT_LE(wide.width(), 760);
    EXPECT_NEAR(wide.center().x(), 450, 2);
    EXPECT_GT(narrow.height(), wide.height());
}

TEST_F(MineScreens, SignsOutOnlyAfterConfirmation) {
    showTab();
    ui.click("切换账号");
    EXPECT_TRUE(ui.sees("切换账号？"));
    ui.back();
    EXPECT_TRUE(state().session());

    ui.click("退出登录");
    ui.shoot("mine/sign_out");
    // As the home shell does, the tab goes with the session.
    QObject::connect(&state(), &KivAppState::changed, &ui.window(), [this] {
        if (!state().session()) {
            ui.navigator().replaceAll(new ui::Page);
        }
    });
    ui.click("确认退出");
    // Two results are expected because backing out of the account switch above was already
    // recorded as a cancel; the confirmed sign-out adds the success.
    waitUntil([this] { return resultsOf("account.logout").size() == 2; });
    EXPECT_THAT(resultsOf("account.logout"), ElementsAre("cancel", "success"));
    EXPECT_FALSE(state().session());
}

TEST_F(MineScreens, OpensAnotherWindowAndExitsWithoutSigningOut) {
    showTab();
    ui.click("新增账号窗口");
    EXPECT_TRUE(ui.seesMessage("已打开新的独立账号窗口"));
    EXPECT_EQ(hostCalls("launchNewAccount"), 1);
    ui.click("清除缓存");
    EXPECT_TRUE(ui.seesMessage("图片缓存已清理，聊天记录不会删除"));

    ui.click("退出程序");
    ui.click("取消");
    EXPECT_EQ(hostCalls("exitApplication"), 0);
    ui.click("退出程序");
    // The confirmation button carries the same text as the entry that opens it, so the second
    // click confirms.
    ui.click("退出程序");
    waitUntil([this] { return hostCalls("exitApplication") == 1; });
    EXPECT_TRUE(state().session());
}

TEST_F(MineScreens, LeadsToFavoritesNotesAgreementsAndBrandAccounts) {
    showTab();
    ui.click("收藏");
    EXPECT_TRUE(ui.sees("我的收藏"));
    ui.back();
    ui.click("云笔记");
    EXPECT_TRUE(ui.sees("暂无云笔记"));
    ui.shoot("mine/notes");
    ui.back();
    ui.click("品牌账号授权");
    waitUntil([this] { return server.count("/user/brandAccount/bindings.tio_x") == 1; });
    ui.back();
    ui.click("用户协议与隐私");
    ui.shoot("mine/agreements");
    for (const QString document : {"用户服务协议", "隐私政策", "接入第三方 SDK 情况说明"}) {
        ui.click(document);
        // The document's title is also the entry that was just clicked. Unless the list page is
        // gone first, the next check would be satisfied by that entry.
        EXPECT_TRUE(ui.seesNo("用户协议与隐私"));
        EXPECT_TRUE(ui.sees(document));
        ui.back();
    }
}

TEST_F(MineScreens, HidesBrandAccountsThatAreNotOfferedOrCannotBeAskedFor) {
    const QString path = "/tlogin/brand/properties.tio_x";
    // Both an answer that says not visible and an outright failure have to leave the tile hidden.
    for (const Reply& reply : {Reply::ok(QJsonObject{{"visible", false}}), Reply::fail("不可用")}) {
        const standin::Script& script = server.script(path).reply(reply);
        ui.show(new BrandAuthorizationMineTile(state()));
        waitUntil([&script] { return script.hits() == 1; });
        // A hit shows only that the request arrived. Awaiting the properties as well lets an
        // answer come back first; checked too early, the tile would be absent whatever the reply
        // was.
        await(repository().brandAccounts().brandAuthorizationProperties());
        EXPECT_FALSE(ui.has("品牌账号授权"));
    }
}

TEST_F(MineScreens, ExportsCrashRecordsAndKeepsThemAfterACancelOrAFailure) {
    // The recovery of earlier crashes is over before the files are written, so it cannot run
    // across them.
    await(KivOperationLog::waitForNativeCrashRecovery());
    for (const char* process : {"77", "78"}) {
        writeFileAtomically(BuildSettings::current().temporaryFolder + "/quorvia-native-crash-profile-1-" + process +
                                "-1300.jsonl",
                            "{}\n");
    }
    showTab();
    EXPECT_TRUE(ui.sees("有 2 个未下载报错包，请下载后发送给维护者"));
    EXPECT_EQ(crashCount, 2);
    ui.shoot("mine/crash_reports");

    // No save location has been prepared yet, so this request ends like a cancelled dialog: no
    // message appears and the download stays on offer.
    ui.click("下载");
    waitUntil([this] { return ui.files().saveRequests.size() == 1; });
    EXPECT_TRUE(ui.sees("下载"));
    EXPECT_EQ(ui.message(), "");
    ui.files().willFail("磁盘已满");
    ui.click("下载");
    EXPECT_TRUE(ui.seesMessage("报错包下载失败，请重新选择保存位置"));
    EXPECT_EQ(crashCount, 2);

    ui.files().willChoose({testPath("crashes.zip")});
    // The row's title starts the same download as its button.
    ui.click("报错包");
    EXPECT_TRUE(ui.seesMessage("已下载 2 个报错包内容，请发送给维护者"));
    EXPECT_TRUE(ui.sees("当前窗口没有待下载报错包"));
    EXPECT_FALSE(ui.isEnabled("下载"));
    EXPECT_EQ(crashCount, 0);
    EXPECT_TRUE(QFile::exists(testPath("crashes.zip")));
}

TEST_F(MineScreens, ADoubleClickOnTheCrashDownloadAsksWhereToSaveOnce) {
    await(KivOperationLog::waitForNativeCrashRecovery());
    writeFileAtomically(BuildSettings::current().temporaryFolder + "/quorvia-native-crash-profile-1-79-1300.jsonl",
                        "{}\n");
    showTab();
    EXPECT_TRUE(ui.sees("有 1 个未下载报错包，请下载后发送给维护者"));
    // Both clicks come before the records have been read.
    QWidget* download = ui.widget("下载");
    // QTest delivers these events straight to the widget, so the second click follows without the
    // event loop running in between.
    QTest::mouseClick(download, Qt::LeftButton);
    QTest::mouseClick(download, Qt::LeftButton);
    waitUntil([this] { return ui.files().saveRequests.size() == 1; });
    // The wait above ends at the first request. Settling gives a second one the chance to turn up
    // before the count is checked.
    ui.settle();
    EXPECT_EQ(ui.files().saveRequests.size(), 1);
}

TEST_F(MineScreens, ReportsARefusedPermissionUntilItIsGranted) {
    host.desktop().cameraAllowed = false;
    showTab();
    EXPECT_TRUE(ui.sees("有权限未开启，点击去设置"));
    EXPECT_EQ(permissionMissing, true);

    ui.click("手机权限");
    EXPECT_TRUE(ui.sees("未开启，点击开启"));
    ui.shoot("mine/permissions");
    ui.click("音视频权限");
    EXPECT_TRUE(ui.seesMessage("权限未开启，请按提示前往系统设置"));
    EXPECT_THAT(resultsOf("media.permissions.open"), ElementsAre("error"));
    ui.click("消息推送");
    // Refusal starts after the notification page has opened. The refused address is recorded too,
    // which is why both are expected in opened, while the media click adds none.
    shell.refuses = true;
    ui.click("网络权限");
    EXPECT_TRUE(ui.seesMessage("无法打开网络设置"));
    EXPECT_THAT(shell.opened, ElementsAre("ms-settings:notifications", "ms-settings:network-status"));

    host.desktop().cameraAllowed = true;
    // Stands for the return from the system settings, the moment at which the page is expected to
    // look at the permissions again.
    emit AppLifecycle::instance().changed(host_api::LifecycleState::resumed);
    EXPECT_TRUE(ui.seesNo("未开启，点击开启"));
    waitUntil([this] { return permissionMissing == false; });
}

TEST_F(MineScreens, DrawsACodeThatAScannerReads) {
    // The nickname mixes Chinese, a space and a plus sign, the characters that the code's query
    // has to encode.
    chat->updateSession(AuthSession{.userId = "10086", .nick = "张三 a+b"});
    showTab();
    const Task<> shown = showMyQrCode(&ui.navigator(), *chat.controller);
    EXPECT_TRUE(ui.sees("UID 10086"));
    ui.shoot("mine/qr_code");
    // The name is form-encoded UTF-8: each Chinese character gives three percent escapes, the
    // space becomes "+", and so the real plus must become "%2B".
    EXPECT_EQ(scan(ui.window().grab().toImage()), "kiv://user?uid=10086&name=%E5%BC%A0%E4%B8%89+a%2Bb");
    ui.click("关闭");
    EXPECT_TRUE(shown.isDone());
    // An empty name drops its parameter altogether, while uid stays even when it is empty.
    EXPECT_EQ(userQrPayload("", ""), "kiv://user?uid=");
}

} // namespace
} // namespace quorvia::testing
