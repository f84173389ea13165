/*
 * Checks saving received files to disk and handing files or web addresses to the system. The saver
 * tests work on real files below the test folder and compare names and contents afterwards. The
 * opener tests mostly use a fake shell that records what it was asked to open, and one runs a
 * small script in place of xdg-open. Environment variables are changed through scoped objects,
 * which have to live until the awaited call is done.
 */
#include "base/async.h"
#include "base/files.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_desktop_file_saver.h"
#include "core/platform/kiv_file_opener.h"
#include "support/environment.h"
#include "support/scoped_variable.h"
#include "support/services/fake_shell.h"
#include "support/waiting.h"

#include <QDir>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

QString fileWith(const QString& name, const QByteArray& content) {
    writeFileAtomically(testPath(name), content);
    return testPath(name);
}

// Hidden files are listed too, so names such as .profile and leftovers that start with a dot are
// seen.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

TEST(DesktopFileSaver, MakesAPeersFileNameSafe) {
    // Separators, control characters and signs such as : and ? become underscores, and dots and
    // spaces at the end are cut. Windows device names are matched without case on the part before
    // the first dot, less its spaces: LPT1.tar.gz and "NUL .txt" get an underscore, console.txt
    // and COM10.txt do not.
    const std::pair<QString, QString> cases[] = {
        {"a:b?.txt. ", "a_b_.txt"},
        {"../../evil.exe", ".._.._evil.exe"},
        {" . . ", "下载文件"},
        {"a\nb\x01.txt", "a_b_.txt"},
        {"con", "_con"},
        {"LPT1.tar.gz", "_LPT1.tar.gz"},
        {"NUL .txt", "_NUL .txt"},
        {"console.txt", "console.txt"},
        {"COM10.txt", "COM10.txt"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(KivDesktopFileSaver::safeFilename(name), safe);
    }
    // An unpaired surrogate in front must not keep the slash after it from being replaced.
    EXPECT_FALSE(KivDesktopFileSaver::safeFilename(QChar(0xD800) + QString("/../x")).contains('/'));
}

TEST(DesktopFileSaver, NeverReplacesAFile) {
    const QString folder = testPath("new/folder");
    const QString first = fileWith(".profile", "first");
    const QString second = fileWith("second", "second");

    // The four saves run together, two wanting one name and two, with blank names, falling back to
    // the source's .profile. The number goes before the last extension, or at the end when the
    // only dot is the leading one.
    const auto saved = await(whenAll(std::vector{
        KivDesktopFileSaver::saveToDirectory(folder, "a&b.tar.gz", first),
        KivDesktopFileSaver::saveToDirectory(folder, "a&b.tar.gz", second),
        KivDesktopFileSaver::saveToDirectory(folder, " ", first),
        KivDesktopFileSaver::saveToDirectory(folder, "", first),
    }));

    EXPECT_THAT(filesIn(folder), UnorderedElementsAre("a&b.tar.gz", "a&b.tar (1).gz", ".profile", ".profile (1)"));
    // Each result is the path that save really got, so the contents must match whichever of the
    // two took the number.
    EXPECT_EQ(readFile(saved[0]), "first");
    EXPECT_EQ(readFile(saved[1]), "second");
}

TEST(DesktopFileSaver, ReportsWhatItCannotSave) {
    const QString source = fileWith("source", "x");
    EXPECT_EQ(awaitFailure(KivDesktopFileSaver::saveToDirectory(testPath("out"), "a", testPath("gone"))).message(),
              "待下载文件不存在");
    // A folder cannot be made below a regular file, so this save has to fail.
    awaitFailure(KivDesktopFileSaver::saveToDirectory(source + "/below-a-file", "a", source));

    const ScopedVariable profile("USERPROFILE", " ");
    EXPECT_EQ(awaitFailure(KivDesktopFileSaver::downloadToDesktop("a", source)).message(), "无法定位桌面目录");
}

TEST(DesktopFileSaver, SavesACopyWhereTheUserChoseAndKeepsWhatWasThereOnFailure) {
    const QString source = fileWith("a/clip.mp4", "new");
    const QString target = fileWith("b/clip.mp4", "old");
    EXPECT_TRUE(await(KivDesktopFileSaver::saveCopyAs(source, target)));
    EXPECT_EQ(readFile(target), "new");

    // The path is spelled differently but leads to the source itself. Copying would destroy what
    // is being read, so the call returns false and leaves the file alone.
    EXPECT_FALSE(await(KivDesktopFileSaver::saveCopyAs(source, testPath("a/../a/./clip.mp4"))));
    EXPECT_EQ(readFile(source), "new") << "a file saved onto itself stays whole";
    EXPECT_TRUE(KivDesktopFileSaver::isSameFile(testPath("x/../y.txt"), testPath("y.txt"))) << "neither exists";
    EXPECT_FALSE(KivDesktopFileSaver::isSameFile(source, target));

    awaitFailure(KivDesktopFileSaver::saveCopyAs(testPath("gone"), target));
    EXPECT_EQ(readFile(target), "new") << "a failed copy leaves the chosen file as it was";
    // No partial or temporary file may stay beside the target.
    EXPECT_THAT(filesIn(testPath("b")), ElementsAre("clip.mp4"));
}

TEST(DesktopFileSaver, PrefersASyncedDesktopThatExists) {
    const QString source = fileWith("a.txt", "x");
    const ScopedVariable profile("USERPROFILE", testPath("home"));
    const ScopedVariable synced("OneDrive", testPath("cloud"));

    // The OneDrive variable is set, but its Desktop folder does not exist yet, so the profile's
    // desktop is used. The empty name again takes the source's.
    EXPECT_EQ(await(KivDesktopFileSaver::downloadToDesktop("", source)), testPath("home/Desktop/a.txt"));
    QDir().mkpath(testPath("cloud/Desktop"));
    EXPECT_EQ(await(KivDesktopFileSaver::downloadToDesktop("", source)), testPath("cloud/Desktop/a.txt"));
}

TEST(FileOpener, OpensOnlyFilesAndWebAddresses) {
    FakeShell shell;
    EXPECT_EQ(awaitFailure<HostCallException>(KivFileOpener::open(" ")).code(), "invalid_path");
    // The last one has a web scheme but no host, which is not enough to count as a web address.
    for (const char* target : {"ms-msdt:/id x", "file:///C:/x.exe", "javascript:alert(1)", "http:calc.exe"}) {
        EXPECT_EQ(awaitFailure<HostCallException>(KivFileOpener::open(QString::fromUtf8(target))).code(),
                  "open_failed");
    }
    EXPECT_THAT(shell.opened, IsEmpty());

    await(KivFileOpener::open(" HTTPS://files.example/a b.pdf?x=1&y=2 "));
    // A bare name becomes an absolute path in the current folder, so the system does not look for
    // a program of that name.
    await(KivFileOpener::open("calc.exe"));
    EXPECT_THAT(shell.opened,
                ElementsAre("https://files.example/a%20b.pdf?x=1&y=2", QDir::current().filePath("calc.exe")));

    shell.refuses = true;
    EXPECT_EQ(KivFileOpener::errorMessage(awaitFailure<HostCallException>(KivFileOpener::open("/a.txt"))),
              "Windows 无法打开该文件");
    EXPECT_EQ(KivFileOpener::errorMessage(Error("internal")), "文件打开失败，请确认设备已安装支持此格式的应用");
}

TEST(FileOpener, HandsTheSystemOneValueAndIgnoresTheOpenersExitStatus) {
    // The script writes each argument followed by a bar. A name split at a space or ; would show
    // more than one bar, and an expanded $(c) or %PATH% would change the text.
    const QString opener = fileWith("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.out\"\nexit 1\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
    // PATH holds only this folder, so no other opener can be found; the script still runs because
    // its interpreter is given by full path.
    const ScopedVariable path("PATH", testPath("bin"));
    const QString file = fileWith("a&b; $(c) %PATH% 报告.txt", "x");

    await(KivFileOpener::open(file));

    // The redirection creates the file before printf fills it, so the size is awaited, not mere
    // existence.
    waitUntil([&] { return QFileInfo(opener + ".out").size() > 0; });
    EXPECT_EQ(QString::fromUtf8(readFile(opener + ".out")), file + '|');
    awaitFailure<HostCallException>(KivFileOpener::open(testPath("missing.txt")));
}

TEST(FileOpener, KnowsImagesByTheirExtension) {
    EXPECT_TRUE(KivFileOpener::isImagePath(" /a/b.JPG?size=2 "));
    EXPECT_FALSE(KivFileOpener::isImagePath("b.jpg.zip"));
    // The query is cut off before the extension is read, so an image name inside it does not
    // count.
    EXPECT_FALSE(KivFileOpener::isImagePath("b?name=c.png"));
}

} // namespace
} // namespace quorvia::testing
