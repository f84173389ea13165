#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/diagnostics/windows_diagnostics_button.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/services/recorded_log.h"
#include "support/services/zip_entries.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Pair;

// Belongs to profile 1, the one that the bundle names as its own below.
const QString kCrash = "quorvia-native-crash-profile-1-77-1300";

class DiagnosticsButton : public ::testing::Test {
protected:
    // The recovery at startup is waited for first, so that it does not overlap with the files a
    // test plants.
    DiagnosticsButton() { await(KivOperationLog::waitForNativeCrashRecovery()); }

    static void plant(const QString& name, const QByteArray& content) {
        writeFileAtomically(BuildSettings::current().temporaryFolder + '/' + name, content);
    }

    FakeClock clock;
    TestServer server;
    RecordedLog log;
    UiDriver ui;
};

TEST_F(DiagnosticsButton, ExportsTheLogs) {
    plant("quorvia-native-crash-profile-2-77-1300.jsonl", "{}\n");
    KivLocalDiagnostics::record("app_start");
    ui.show(new WindowsDiagnosticsButton);
    // Holds the dialog open until `complete`, so that the busy label can be seen in between.
    const Completer<QStringList> dialog = ui.files().willWait();

    ui.click("导出诊断包");
    EXPECT_FALSE(ui.isEnabled("正在导出…"));
    // The chosen path has no extension; the file is looked for below as "诊断.zip".
    dialog.complete({testPath("诊断")});

    EXPECT_TRUE(ui.seesMessage("诊断包已导出：操作日志 0 条，启动诊断 1 条"));
    // The fake clock has not been moved since the export, so that it still gives the time in the
    // file names.
    const QString stamp = QString::number(clock.nowMs());
    const QByteArray startup = await(KivLocalDiagnostics::entries()).at(0).toUtf8() + '\n';
    // An operation log without records still gets its entry, with no content.
    EXPECT_THAT(unzipped(testPath("诊断.zip")), ElementsAre(Pair("quorvia-operation-" + stamp + ".jsonl", ""),
                                                            Pair("quorvia-startup-" + stamp + ".jsonl", startup)));
    EXPECT_THAT(ui.files().saveRequests.at(0).extensions, ElementsAre("zip"));
    EXPECT_FALSE(ui.has("下载报错包")) << "that crash was another profile's";
}

TEST_F(DiagnosticsButton, ExportsTheCrashBundle) {
    // The dump is compared byte for byte below, so a cut or altered copy would show.
    const QByteArray dump = SeededRandom().bytes(300'000);
    plant(kCrash + ".jsonl", "{\"pid\": 77}\n");
    plant(kCrash + ".dmp", dump);
    KivOperationLog::record("test", "before_the_export");
    ui.show(new WindowsDiagnosticsButton);
    // An extension in capitals counts as one: the file is found under exactly this name, with no
    // second ".zip".
    ui.files().willChoose({testPath("crash.ZIP")});

    ui.click("下载报错包");

    EXPECT_TRUE(ui.seesMessage("报错包已下载：1 个标记、1 个转储，请发送给维护者"));
    const auto entries = unzipped(testPath("crash.ZIP"));
    ASSERT_THAT(entries,
                ElementsAre(Pair("README.txt", _), Pair("crash-bundle.json", _), Pair("quorvia-operation.jsonl", _),
                            Pair("quorvia-startup.jsonl", ""), Pair("native/" + kCrash + ".jsonl", "{\"pid\": 77}\n"),
                            Pair("native/" + kCrash + ".dmp", dump)));
    // Compared as text, so the order of the keys matters as well as their values.
    EXPECT_EQ(entries[1].second,
              R"({"format":"kiv-windows-crash-bundle-v1","reportName":"quorvia-crash-v3.3.156+39960",)"
              R"("exportedAt":"2026-06-17T02:30:00.000Z","appVersion":"3.3.156+39960","buildName":"3.3.156",)"
              R"("buildNumber":"39960","reportVariables":{"platform":"windows"},"profile":"1",)"
              R"("markerFiles":["quorvia-native-crash-profile-1-77-1300.jsonl"]})");
    EXPECT_TRUE(entries[2].second.contains("before_the_export"));
}

TEST_F(DiagnosticsButton, ACancelledDialogIsSilentAndAnUnwritablePathIsNot) {
    plant(kCrash + ".jsonl", "{}\n");
    ui.show(new WindowsDiagnosticsButton);
    const std::pair<QString, QString> buttons[] = {
        {"导出诊断包", "诊断包导出失败，请重新选择保存位置"},
        {"下载报错包", "报错包下载失败，请重新选择保存位置"},
    };
    for (const auto& [button, failure] : buttons) {
        // No answer is prepared for this dialog, which counts as cancelling it and must leave no
        // message.
        ui.click(button);
        settle();
        EXPECT_EQ(ui.message(), "");

        // The folders on this path do not exist, so the write fails after a path was chosen.
        ui.files().willChoose({testPath("no/such/folder.zip")});
        ui.click(button);
        EXPECT_TRUE(ui.seesMessage(failure));
        EXPECT_TRUE(ui.isEnabled(button));
    }
    // Neither a cancelled nor a failed download may mark the crash as exported, or the user could
    // not fetch it later.
    EXPECT_EQ(await(KivOperationLog::unexportedNativeCrashArtifacts()).size(), 1);
}

} // namespace
} // namespace quorvia::testing
