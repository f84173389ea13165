#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/export/kiv_windows_crash_bundle.h"
#include "core/diagnostics/kiv_diagnostics.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "core/storage/session_store.h"
#include "standin/services/bootstrap.h"
#include "standin/services/system.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class Diagnostics : public ::testing::Test {
protected:
    // Waiting for the crash recovery here keeps it from running on into a test and picking up a
    // marker that the test has only just planted.
    Diagnostics() {
        await(api->configure(server.url()));
        await(KivOperationLog::waitForNativeCrashRecovery());
    }

    // Recovery finds markers by their place and name, so the file goes into the temporary folder
    // under the fixed prefix. `name` supplies the rest, beginning with the profile.
    static void plant(const QString& name, const QByteArray& content) {
        writeFileAtomically(BuildSettings::current().temporaryFolder + "/quorvia-native-crash-profile-" + name,
                            content);
    }

    // Configuring again repeats what happens at the start of the program: waiting reports are sent
    // and markers are looked for. Only the marker search is awaited, so a test must wait for the
    // reports itself.
    void restart() {
        KivDiagnostics::configure(api, nullptr);
        await(KivOperationLog::waitForNativeCrashRecovery());
    }

    FakeClock clock;
    TestServer server;
    // Refers to the server's own list, so reports that arrive later show up here without asking
    // again.
    const QStringList& reports = server.family<standin::System>().errorReports();
    std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>(SessionStore::current(), clock, Random::current());
    RecordedLog log;
};

// Secrets are found both inside free text, where the value ends at a comma, and by the name of a
// member. The list is cut from 25 items to 20.
TEST_F(Diagnostics, MilestonesLoseTheirSecrets) {
    const Json details = Json::object({
        {"note", "sign-in failed password=hunter2; Token : abc,rest"},
        {"smsVerificationCode", 123456},
        {"list", Json::arrayOf(QList<int>(25, 1))},
        {QString(90, 'k') + "token", "secret"},
    });

    KivLocalDiagnostics::record("restore", {.result = "error", .details = details});

    EXPECT_EQ(log.milestones("restore").at(0)["details"],
              Json::object({
                  {"note", "sign-in failed password=[REDACTED]; Token=[REDACTED],rest"},
                  {"smsVerificationCode", "[REDACTED]"},
                  {"list", Json::arrayOf(QList<int>(20, 1))},
                  {QString(80, 'k'), "[REDACTED]"},
              }));
}

TEST_F(Diagnostics, TheNewestThreeHundredMilestonesAreKept) {
    // Runs from 0 to 300, which is 301 entries and one more than is kept, so the oldest, "0",
    // drops out.
    for (int number = 0; number <= 300; ++number) {
        KivLocalDiagnostics::record(QString::number(number));
    }
    const QList<Json> entries = log.milestones();
    ASSERT_THAT(entries, SizeIs(300));
    EXPECT_EQ(entries.first()["action"], "1");
    EXPECT_EQ(entries.last()["action"], "300");
}

TEST_F(Diagnostics, AnUncaughtErrorReachesTheLogServiceAndTheEnterprise) {
    restart();

    await(KivDiagnostics::report("索引越界"));
    // Only this report has a stack. The pattern for the first must match its whole text, so it
    // also proves that no empty stack line is written there.
    await(KivDiagnostics::report("second", "#0 main"));

    const QJsonObject event = server.family<standin::Bootstrap>().logEvents().at(0);
    EXPECT_EQ(event["action"].toString(), "qt_error");
    EXPECT_EQ(event["message"].toString(), "索引越界");
    ASSERT_THAT(reports, SizeIs(2));
    EXPECT_THAT(reports[0].toStdString(),
                ::testing::MatchesRegex("time=2026-06-17T10:30:00.000\nplatform=windows [^\n]+\nerror=索引越界"));
    EXPECT_TRUE(reports[1].endsWith("\nerror=second\nstack=#0 main"));
    // The upload takes its name from the clock, which stands still here and so gives an exact
    // value.
    EXPECT_EQ(server.lastRequest("/sys/errlog").files.at(0).fileName, QString("qt_%1.flt").arg(clock.nowMs()));
}

TEST_F(Diagnostics, TheNewestTwentyReportsWaitForTheServer) {
    restart();
    // The outage lasts for all 25 reports. They have to be kept for later, and the limit of 20
    // drops 0 to 4.
    standin::Script& outage = server.script("/sys/errlog").reply(standin::Reply::raw(503)).always();
    for (int number = 0; number < 25; ++number) {
        await(KivDiagnostics::report(QString::number(number)));
    }
    outage.cancel();

    restart();

    // The restart does not wait for the sending. The order matters as well: the oldest kept
    // report, 5, goes first and 24 last.
    waitUntil([&] { return reports.size() == 20; });
    EXPECT_TRUE(reports.first().endsWith("error=5"));
    EXPECT_TRUE(reports.last().endsWith("error=24"));
}

TEST_F(Diagnostics, ThisProfilesCrashesAreLoggedOnce) {
    // The content mixes an empty line, an array and a broken line with readable objects, so
    // recovery must get past what it cannot use. The second file holds a byte that is not valid
    // UTF-8.
    plant("1-77-1300.jsonl", "\n{\"pid\": 1, \"profile\": \"?\"}\n[]\n{\"pid\": 2}\n{broken\n{\"pid\": 3}\n");
    plant("1-78-1300.jsonl", "{\"pid\": \"\xFF\"}\n");
    // These names only resemble those of profile 1: profile 11 starts with the same digit, 077 has
    // a leading zero and "unknown" is no number. None of them may be logged or listed.
    for (const char* foreign : {"11-77-1300", "1-077-1300", "unknown-77-1300"}) {
        plant(QString::fromUtf8(foreign) + ".jsonl", "{}\n");
    }

    restart();
    // The second restart sees the same markers again and must not log them twice.
    restart();

    const QList<Json> crashes = log.events("native_windows_crash_recovered");
    ASSERT_THAT(crashes, SizeIs(2));
    // The profile comes from the file name and replaces the "?" in the content; the marker's name
    // is added.
    EXPECT_EQ(crashes[0]["details"],
              json(R"({"pid": 1, "profile": 1, "markerFile": "quorvia-native-crash-profile-1-77-1300.jsonl"})"));
    EXPECT_THAT(await(KivOperationLog::nativeCrashArtifacts()), SizeIs(2));
}

TEST_F(Diagnostics, OnlyAWholeBundleCountsAsExported) {
    plant("1-77-1300.jsonl", "{}\n");
    plant("1-78-1300.jsonl", "{}\n");
    const auto artifacts = await(KivOperationLog::unexportedNativeCrashArtifacts());
    const QString bundle = testPath("bundle.zip");
    // An older bundle already stands at the target, so the test can see whether a failed export
    // damages it.
    writeFileAtomically(bundle, "older");
    EXPECT_EQ(awaitFailure(KivWindowsCrashBundle::exportToPath(bundle, {})).message(), "没有可导出的崩溃文件");

    // One of the two listed markers is now missing, which must fail the whole export: the older
    // file stays as it was, and the marker that still exists is not counted as exported.
    QFile::remove(artifacts.at(1).markerFile);
    awaitFailure(KivWindowsCrashBundle::exportToPath(bundle, artifacts));
    EXPECT_EQ(readFile(bundle), "older");
    EXPECT_THAT(await(KivOperationLog::unexportedNativeCrashArtifacts()), SizeIs(1));

    // Only the first artifact is exported, the one whose marker still exists.
    await(KivWindowsCrashBundle::exportToPath(bundle, artifacts.mid(0, 1)));
    EXPECT_THAT(await(KivOperationLog::unexportedNativeCrashArtifacts()), IsEmpty());
    // Exporting marks the artifact but does not delete it, so it is still in the full list.
    EXPECT_THAT(await(KivOperationLog::nativeCrashArtifacts()), SizeIs(1));
    const QList<Json> exports = log.events("native_windows_crash_bundle_exported");
    ASSERT_THAT(exports, SizeIs(1));
    // No dump was planted beside the marker. It is counted as missing and does not stop the
    // export.
    EXPECT_EQ(exports[0]["details"],
              json(R"({"profile": "1", "markerCount": 1, "dumpCount": 0, "missingDumpCount": 1})"));
}

TEST_F(Diagnostics, ReportVariablesGoSafelyIntoTheBundlesName) {
    const BuildSettings before = BuildSettings::current();
    BuildSettings settings = before;
    settings.reportVariables = {"sales channel=华东/1", "blank= ", "=nameless"};
    BuildSettings::setCurrent(settings);

    // The space becomes an underscore, and so does each of the three characters before the 1,
    // which gives "___1". Variables with a blank value or without a name are left out. The
    // argument 5 ends the name.
    EXPECT_EQ(KivWindowsCrashBundle::suggestedFileName(5), "quorvia-crash-v3.3.156+39960-sales_channel-___1-5.zip");
    // The settings are shared by the whole process, so they are put back for the tests that
    // follow.
    BuildSettings::setCurrent(before);
}

} // namespace
} // namespace quorvia::testing
