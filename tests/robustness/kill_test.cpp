#include "base/files.h"
#include "durability_checks.h"
#include "support/environment.h"
#include "support/file_rights.h"
#include "support/waiting.h"
#include "writer_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gmock/gmock.h>

#include <iostream>
#include <optional>
#include <random>

namespace quorvia::testing {
namespace {

using ::testing::StartsWith;

/// A number from the environment, else the fallback.
quint64 setting(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

class KillTest : public ::testing::Test {
protected:
    const QString folder = testPath("support");
};

// The writer runs again and again on the same folder and is killed at a random moment each time; every start must
// find what the one before completed. QUORVIA_KILL_ROUNDS sets the number of kills, QUORVIA_KILL_SEED the seed.
TEST_F(KillTest, EveryCompletedWriteOutlivesAKill) {
    const quint64 seed = setting("QUORVIA_KILL_SEED", std::random_device()());
    const quint64 rounds = setting("QUORVIA_KILL_ROUNDS", 10);
    SCOPED_TRACE("QUORVIA_KILL_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 250);

    QMap<QString, int> completed;
    for (quint64 round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const QString name = QString::number(round);
        WriterProcess writer(folder, {"--round=" + name});
        writer.waitForWrites();
        const int delay = delayMs(random);
        QElapsedTimer elapsed;
        elapsed.start();
        waitUntil([&] { return elapsed.elapsed() >= delay; });
        writer.kill();
        ASSERT_FALSE(writer.ended()) << "the writer ended before it was killed";
        expectCompletedWritesKept(folder, name, writer);
        if (HasFailure()) {
            return;
        }
        for (const QString kind : {"preferences", "messages", "log"}) {
            completed[kind] += writer.lastCompleted(kind) + 1;
        }
    }
    std::cout << rounds << " kills, after " << completed["preferences"] << " preference, " << completed["messages"]
              << " message and " << completed["log"] << " log writes\n";
}

TEST_F(KillTest, AFullDiskFailsWritesAndLosesNothingReported) {
    // The files fill up quickly: each preference value is up to 2.7 KB, so the preferences alone pass the limit.
    WriterProcess writer(folder, {"--round=1", "--count=150", "--file-size-limit=60000"});
    EXPECT_EQ(writer.finish(), 0);
    EXPECT_TRUE(writer.ended());
    const QStringList failures = writer.failures();
    EXPECT_THAT(failures.filter("failed preferences"), ::testing::Not(::testing::IsEmpty()));
    EXPECT_THAT(failures.filter("failed messages"), ::testing::Not(::testing::IsEmpty()));
    for (const QString& failure : failures.filter("failed messages")) {
        EXPECT_THAT(failure.section(' ', 3).toStdString(), StartsWith("本地消息数据库出错："));
    }
    // With room again, the next start finds every write that was reported as done. The log skips what did not fit,
    // but leaves no line cut short for the next start to write after.
    expectCompletedWritesKept(folder, "1", writer, LogWrites::mayBeSkipped);
    WriterProcess next(folder, {"--round=2", "--count=20"});
    EXPECT_EQ(next.finish(), 0);
    EXPECT_THAT(next.failures(), ::testing::IsEmpty());
    expectCompletedWritesKept(folder, "2", next);
}

TEST_F(KillTest, AReadOnlyFolderFailsWritesAndKeepsTheFiles) {
    {
        WriterProcess first(folder, {"--round=1", "--count=20"});
        ASSERT_EQ(first.finish(), 0);
    }
    const QString preferences = QDir(folder).filePath("kiv_preferences_profile_1.json");
    const QByteArray before = readFile(preferences);
    std::optional<ReadOnlyFolder> readOnly(std::in_place, folder);
    WriterProcess writer(folder, {"--round=2", "--count=10", "--read-only"});
    const int status = writer.finish();
    readOnly.reset();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(writer.ended());
    EXPECT_THAT(writer.otherLines(), ::testing::IsEmpty());
    EXPECT_EQ(writer.lastCompleted("preferences"), -1);
    EXPECT_EQ(writer.lastCompleted("messages"), -1);
    EXPECT_THAT(writer.failures().filter("failed preferences"), ::testing::SizeIs(10));
    EXPECT_THAT(writer.failures().filter("failed messages"), ::testing::SizeIs(10));
    EXPECT_EQ(readFile(preferences), before);
    // Nothing was damaged: the earlier run's writes are all there.
    WriterProcess again(folder, {"--round=3", "--count=5"});
    EXPECT_EQ(again.finish(), 0);
    expectCompletedWritesKept(folder, "3", again);
}

} // namespace
} // namespace quorvia::testing
