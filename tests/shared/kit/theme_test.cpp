#include "shared/components/kit/theme/icon.h"
#include "support/environment.h"
#include "support/waiting.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

/// Whether an image plugin is mapped into the process. Once one is, it stays for the life of the process.
bool anImagePluginIsLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

/// Set in the process that a test starts to run itself in alone.
constexpr const char* kRunAlone = "QUORVIA_TEST_RUN_ALONE";

/// Runs the current test again in a new process of this program that runs nothing else, and answers its exit code.
int runAlone() {
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name())});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The parent's shard and report are not the child's.
    for (const QString& key : environment.keys()) {
        if (key.startsWith("GTEST_")) {
            environment.remove(key);
        }
    }
    environment.insert(kRunAlone, "1");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        return -1;
    }
    waitUntil([&process] { return process.state() == QProcess::NotRunning; });
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Whatever ran before in this process may have loaded the plugins, so the icon is drawn in a process of its own.
TEST(ReadPngTest, AnIconIsReadWithoutLoadingTheImagePlugins) {
    if (!qEnvironmentVariableIsSet(kRunAlone)) {
        EXPECT_EQ(runAlone(), 0);
        return;
    }
    ASSERT_FALSE(anImagePluginIsLoaded());
    EXPECT_EQ(ui::iconPixmap("search"_icon, 16, Qt::black, 2).size(), QSize(32, 32));
    EXPECT_FALSE(anImagePluginIsLoaded());
}

TEST(ReadPngTest, ReadsPngDataAndFilesAndNothingElse) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    const QByteArray png = encoded(image, "png");
    EXPECT_EQ(ui::readPng(png).size(), QSize(3, 2));
    EXPECT_EQ(ui::readPng(png).pixelColor(2, 1), QColor(0x12, 0x34, 0x56));

    const QString path = testPath("picture.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    file.close();
    EXPECT_EQ(ui::readPngFile(path).size(), QSize(3, 2));

    EXPECT_TRUE(ui::readPng(encoded(image, "jpeg")).isNull());
    EXPECT_TRUE(ui::readPng(png.first(png.size() / 2)).isNull());
    EXPECT_TRUE(ui::readPngFile(testPath("missing.png")).isNull());
}

} // namespace
} // namespace quorvia::testing
