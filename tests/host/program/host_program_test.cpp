/*
 * Runs the installed program as child processes and talks to them in lines: a command goes to a
 * copy's standard input and the answer comes back on its standard output. A copy that comes up
 * prints a greeting first, which has to be read before an answer can be. The copies share one
 * runtime folder, settings file and crash folder under the test's path, so the profile a copy gets
 * depends on which others still run. TearDown ends whatever a test leaves running.
 */
#include "base/files.h"
#include "base/json.h"
#include "support/environment.h"
#include "support/waiting.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <csignal>
#include <deque>
#include <filesystem>

namespace quorvia::testing {
namespace {

using ::testing::UnorderedElementsAre;

// Zero-width characters at the end of the window title. They do not show in a printed failure, yet
// a greeting without them does not compare equal.
const QString kTitleSuffix = "\u200B\u2060\u200B\u2060\u2060\u200B\u2060\u200B";

/// The real program, installed in the test's folder with a scripted library in the application's place.
class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(testPath("安装/data"));
        // QFile::copy and QFile::link both fail when the target exists, so this needs a folder
        // without an earlier installation.
        ASSERT_TRUE(QFile::copy(QUORVIA_PROGRAM, program()) && QFile::link(QUORVIA_SCRIPTED_APP, library()));
        const Json settings = Json::object({{"supportFolder", testPath("support")}, {"temporaryFolder", crashes()}});
        writeFileAtomically(testPath("settings.json"), settings.toUtf8());
    }

    void TearDown() override {
        for (QProcess& copy : _copies) {
            copy.kill();
            copy.waitForFinished();
        }
    }

    static QString program() { return testPath("安装/quorvia"); }
    static QString library() { return testPath("安装/data/app.so"); }
    static QString crashes() { return testPath("crashes"); }

    QProcess& start(const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", testPath("."));
        environment.insert("QUORVIA_LOCAL_SETTINGS", testPath("settings.json"));
        // In a sanitizer build a leak report would change the exit code, which the tests compare
        // with 0.
        environment.insert("LSAN_OPTIONS", "detect_leaks=0");
        environment.insert("ASAN_OPTIONS", "symbolize=0");
        QProcess& copy = _copies.emplace_back();
        copy.setProcessEnvironment(environment);
        copy.setWorkingDirectory(testPath("."));
        // QProcess leaves the NotRunning state inside start, so exitCodeOf does not take a copy
        // that is still starting for one that has ended.
        copy.start(program(), arguments);
        return copy;
    }

    /// Starts a copy and passes over its greeting.
    QProcess& open() {
        QProcess& copy = start();
        readLine(copy);
        return copy;
    }

    static QString readLine(QProcess& copy) {
        waitUntil([&copy] { return copy.canReadLine(); });
        // Waiting for a whole line first means that chopped(1) removes the newline and not the
        // last byte of half a line.
        return QString::fromUtf8(copy.readLine().chopped(1));
    }

    static QString ask(QProcess& copy, const QString& command) {
        // The answer is simply the next line of output, so earlier lines must have been read by
        // now.
        copy.write(command.toUtf8() + '\n');
        return readLine(copy);
    }

    /// Asks the copy to leave, and holds it to the orderly steps of an exit and code 0.
    static void exitsInOrder(QProcess& copy) {
        EXPECT_EQ(ask(copy, "exitApplication"), "done");
        EXPECT_EQ(exitCodeOf(copy), 0);
        // Read after the process has ended, so this is all the remaining output; an extra, absent
        // or misplaced step fails the comparison.
        EXPECT_EQ(copy.readAllStandardOutput(), "detached\nwritten\ndestroyed\n");
    }

    static int exitCodeOf(QProcess& copy) {
        waitUntil([&copy] { return copy.state() == QProcess::NotRunning; });
        // A process ended by a signal has no meaningful exit code; -1 keeps it apart from the
        // codes 0 and 1 that the tests expect.
        return copy.exitStatus() == QProcess::NormalExit ? copy.exitCode() : -1;
    }

    // Profile 1 has the bare title, others add their number. Arguments come before the profile
    // switch: profile 2 with "|-style" ends in "|-style|--kiv-profile=2".
    static QString greetingOf(int profile, const QString& arguments = {}) {
        const QString number = QString::number(profile);
        return (profile == 1 ? "Quorvia" : "Quorvia - 账号窗口 " + number) + kTitleSuffix + arguments +
               "|--kiv-profile=" + number;
    }

private:
    // A deque, because emplace_back leaves references to earlier elements valid, and tests hold
    // several copies at once.
    std::deque<QProcess> _copies;
};

TEST_F(HostProgramTest, CopiesTakeTheLowestFreeProfileAndPassTheirArgumentsOn) {
    const QStringList arguments{"-style", "", "参数 a"};
    // The empty argument shows as nothing between two bars; if it were dropped, only one bar would
    // stand there.
    const QString passed = "|-style||参数 a";
    const std::array copies{&start(arguments), &start(arguments), &start(arguments)};
    const QStringList greetings{readLine(*copies[0]), readLine(*copies[1]), readLine(*copies[2])};
    // The three start together, so which of them gets which profile is open. The assertion also
    // guarantees that indexOf below finds profile 2.
    ASSERT_THAT(greetings, UnorderedElementsAre(greetingOf(1, passed), greetingOf(2, passed), greetingOf(3, passed)));

    QProcess& second = *copies[greetings.indexOf(greetingOf(2, passed))];
    second.kill();
    // The profile is free only once the process has really ended. Profiles 1 and 3 are still held,
    // so the lowest free one is 2.
    exitCodeOf(second);
    EXPECT_EQ(readLine(start()), greetingOf(2));
}

TEST_F(HostProgramTest, EndsWithCode1WhenTheApplicationCannotStart) {
    EXPECT_EQ(exitCodeOf(start({"--refuse"})), 1);

    // A library in the working directory is not looked at.
    QDir().mkpath(testPath("data"));
    // This moves the link itself: the installed place is now empty, while the working directory of
    // the copies holds a loadable library under data.
    std::filesystem::rename(library().toStdString(), testPath("data/app.so").toStdString());
    QProcess& copy = start();
    EXPECT_EQ(exitCodeOf(copy), 1);
    EXPECT_EQ(copy.readAllStandardOutput(), "");

    QFile::link(QUORVIA_SCRIPTED_APP, library());
    // Getting profile 1 also shows that the failed starts left no profile taken.
    EXPECT_EQ(readLine(start()), greetingOf(1));
}

TEST_F(HostProgramTest, RunsOnAfterAnExceptionAndExitsInOrder) {
    QProcess& copy = open();
    EXPECT_EQ(ask(copy, "throw"), "error: from a handler");
    // The copy still answers a command after the exception, so its event loop has survived it.
    exitsInOrder(copy);
}

TEST_F(HostProgramTest, AnExceptionAfterTheHostHasGoneIsStillLogged) {
    QProcess& copy = open();
    EXPECT_EQ(ask(copy, "throwWhenDestroyed"), "armed");
    exitsInOrder(copy);
    EXPECT_THAT(copy.readAllStandardError().toStdString(),
                ::testing::HasSubstr("Unhandled failure: from a handler after the host"));
}

TEST_F(HostProgramTest, TheSystemsRequestToQuitIsAnOrderlyExit) {
    QProcess& copy = open();
    // Closing the channel gives the copy an end of input, at which the scripted application calls
    // quit.
    copy.closeWriteChannel();
    EXPECT_EQ(exitCodeOf(copy), 0);
    EXPECT_EQ(copy.readAllStandardOutput(), "detached\nwritten\ndestroyed\n");
}

TEST_F(HostProgramTest, OpensAnotherAccountWindowThatKeepsNoLockOfItsParent) {
    QProcess& parent = open();
    // The new copy shares its parent's input and output, and ends when the input does.
    const QStringList lines{ask(parent, "launchNewAccount"), readLine(parent)};
    EXPECT_THAT(lines, UnorderedElementsAre("done", greetingOf(2)));

    // A lock inherited by the child could outlast its parent and keep profile 1 taken; the next
    // start would then get another number.
    parent.kill();
    exitCodeOf(parent);
    EXPECT_EQ(readLine(start()), greetingOf(1));
}

TEST_F(HostProgramTest, ReportsAWindowThatCouldNotBeStarted) {
    QProcess& copy = open();
    // On Linux a running process keeps its deleted executable, so the copy works on but cannot
    // start another.
    QFile::remove(program());
    EXPECT_EQ(ask(copy, "launchNewAccount"), "launch_failed: Windows could not start the program");
}

TEST_F(HostProgramTest, ACredentialOpensInAnotherProcess) {
    // The sealed bytes travel as hex text, from the answer of one process to the operand of the
    // other. Nothing kept in the first one's memory can help the second.
    const QString sealed = ask(open(), "protectCredential pässword 口令😀");
    EXPECT_EQ(ask(open(), "unprotectCredential " + sealed), "pässword 口令😀");
}

TEST_F(HostProgramTest, ACrashLeavesOnePrivateRecordLine) {
    // This copy holds profile 1 throughout, so both crashing copies get profile 2, as the file
    // name pattern expects.
    open();
    for (const auto& [command, signal] : {std::pair("abort\n", SIGABRT), std::pair("overflow\n", SIGSEGV)}) {
        SCOPED_TRACE(command);
        QProcess& copy = open();
        const qint64 pid = copy.processId();
        copy.write(command);
        EXPECT_NE(exitCodeOf(copy), 0);

        const QFileInfoList files = QDir(crashes()).entryInfoList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        // The time part is an 18-digit number that begins with 1. Unlike $, \z does not accept a
        // newline after the suffix.
        const QString pattern = QString(R"(^quorvia-native-crash-profile-2-%1-1\d{17}\.jsonl\z)").arg(pid);
        EXPECT_TRUE(files[0].fileName().contains(QRegularExpression(pattern))) << files[0].fileName().toStdString();
        EXPECT_FALSE(files[0].permissions() & (QFile::ReadGroup | QFile::ReadOther));

        const QByteArray line = readFile(files[0].filePath());
        EXPECT_EQ(line.indexOf('\n'), line.size() - 1);
        const Json record = Json::parse(line);
        // The signal number in hex: on Linux SIGABRT, 6, gives "0x6" and SIGSEGV, 11, gives "0xb".
        EXPECT_EQ(record["exceptionCode"], Json("0x" + QString::number(signal, 16)));
        EXPECT_EQ(record["dumpFile"], Json(files[0].completeBaseName() + ".dmp"));
        EXPECT_EQ(record["dumpWritten"], Json(false));
        EXPECT_EQ(record["pid"], Json(pid));
        EXPECT_THAT(line.toStdString(), ::testing::AllOf(::testing::HasSubstr(R"("module":"quorvia")"),
                                                         ::testing::HasSubstr(R"("module":"app.so")")));
        // The next round again expects exactly one file in the folder.
        QFile::remove(files[0].filePath());
    }
}

} // namespace
} // namespace quorvia::testing
