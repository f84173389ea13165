#include "base/files.h"
#include "base/json.h"
#include "durability_checks.h"
#include "standin/chat/chat.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/file_rights.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"
#include "writer_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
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
    KillTest() { QDir().mkpath(folder); }

    /// The texts of a round, in the conversation with one peer and then the other, so that the first ones are left
    /// behind under way; and the file that lets the writer sign in as the user and type them.
    QList<TypedText> textsOf(quint64 round) {
        const standin::Id first = peers[round % 2];
        const standin::Id second = peers[(round + 1) % 2];
        const QList<TypedText> texts = {{first, QString("第 %1 轮 甲").arg(round)},
                                        {first, QString("第 %1 轮 乙").arg(round)},
                                        {second, QString("第 %1 轮 丙").arg(round)}};
        const standin::Account& account = server.world().account(me);
        const Json chatFile = Json::object({
            {"settings", testPath("standin-settings.json")},
            {"url", server.world().findEnterprise(account.enterpriseId)->listeners.front()->url()},
            {"cookie", server.world().signIn(me).cookie()},
            {"uid", account.uid()},
            {"loginname", account.loginName},
            {"nick", account.nick},
            {"texts", Json::arrayOf(texts,
                                    [](const TypedText& text) {
                                        return Json::object(
                                            {{"peer", QString::number(text.peer)}, {"text", text.text}});
                                    })},
        });
        writeFileAtomically(testPath("chat.json"), chatFile.toUtf8());
        return texts;
    }

    /// The writer stamps its texts by the wall clock and the server its copies by this one, so that this one is set to
    /// the wall clock before each round, and never back: the texts of all rounds then stand in the order typed.
    void catchUpWithTheWallClock() {
        clock.setNow(std::max(clock.now(), std::chrono::floor<Duration>(std::chrono::system_clock::now())));
    }

    /// The folder of the writer, apart from this process's own.
    const QString folder = testPath("writer");
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    const QList<standin::Id> peers = {chat.addFriend(me, "陈远"), chat.addFriend(me, "苏晴")};
};

// The writer runs again and again on the same folder and is killed at a random moment each time; every start must
// find what the one before completed. Before each kill it types texts that the server does not answer: it either
// loses them on their way in, or takes them and sends nothing back, not even their echo. The next start finds each
// delivered or failed, once in the whole history, while the peers have written more than a page meanwhile; and it
// still finds the texts of every earlier round there, once each, all in the order in which they were typed.
// QUORVIA_KILL_ROUNDS sets the number of kills, QUORVIA_KILL_SEED the seed.
TEST_F(KillTest, EveryCompletedWriteAndTypedTextOutlivesAKill) {
    const quint64 seed = setting("QUORVIA_KILL_SEED", std::random_device()());
    const quint64 rounds = setting("QUORVIA_KILL_ROUNDS", 10);
    SCOPED_TRACE("QUORVIA_KILL_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 250);
    std::bernoulli_distribution takenWithoutEcho(0.5);
    // More than the newest page of the server and of the store, or nothing.
    std::uniform_int_distribution<int> burst(-40, 70);
    catchUpWithTheWallClock();
    for (const standin::Id peer : peers) {
        chat.say(peer, standin::toUser(me), "早");
    }

    QMap<QString, int> completed;
    QList<TypedText> earlier;
    for (quint64 round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const QString name = QString::number(round);
        const QList<TypedText> texts = textsOf(round);
        (takenWithoutEcho(random) ? chat.gateway.hangAfter : chat.gateway.ignored) = {standin::Command::SendToPeer};
        catchUpWithTheWallClock();
        WriterProcess writer(folder, {"--round=" + name, "--chat=" + testPath("chat.json")});
        writer.waitForWrites();
        const int delay = delayMs(random);
        SCOPED_TRACE("killed " + std::to_string(delay) + " ms after its first writes");
        QElapsedTimer elapsed;
        elapsed.start();
        waitUntil([&] { return elapsed.elapsed() >= delay; });
        writer.kill();
        ASSERT_FALSE(writer.ended()) << "the writer ended before it was killed";
        expectCompletedWritesKept(folder, name, writer);
        EXPECT_THAT(writer.failures(), ::testing::IsEmpty());

        // While the writer is off, the peers write, often more than a page, so that the server's copy of what it typed
        // may be on an older page.
        catchUpWithTheWallClock();
        for (const standin::Id peer : peers) {
            chat.sayMany(peer, standin::toUser(me), std::max(0, burst(random)));
        }

        // The next start of the same user over the writer's store, with the server answering again.
        chat.gateway.hangAfter.clear();
        chat.gateway.ignored.clear();
        const QList<TypedText> typed = texts.first(writer.lastCompleted("texts") + 1);
        {
            ChatDevice restarted{server, clock, me, {}, QDir(folder).filePath("chat.db")};
            restarted.start();
            expectTypedTextsKept(restarted, peers, typed, earlier);
        }
        if (HasFailure()) {
            return;
        }
        earlier += typed;
        for (const QString kind : {"preferences", "messages", "log", "texts"}) {
            completed[kind] += writer.lastCompleted(kind) + 1;
        }
    }
    std::cout << rounds << " kills, after " << completed["preferences"] << " preference, " << completed["messages"]
              << " message and " << completed["log"] << " log writes, with " << completed["texts"]
              << " texts under way\n";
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
