#include "base/async.h"
#include "base/files.h"
#include "core/network/connection_admission.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <QDir>
#include <QProcess>

#include <gmock/gmock.h>

#include <algorithm>

namespace quorvia::testing {
namespace {

class ConnectionAdmissionTest : public ::testing::Test {
protected:
    static Task<Duration> reserve(Duration spacing = 5s) { return KivWindowsConnectionAdmission::reserveSlot(spacing); }
    qint64 nextSlot() const { return readFile(nextPath).trimmed().toLongLong(); }
    void setNextSlot(qint64 milliseconds) const { writeFileAtomically(nextPath, QByteArray::number(milliseconds)); }

    FakeClock clock;
    const QString lockPath = testPath("temporary/quorvia-windows-connection-admission.lock");
    const QString nextPath = testPath("temporary/quorvia-windows-connection-admission.next");
};

TEST_F(ConnectionAdmissionTest, SimultaneousCallersGetSlotsOneAfterTheOther) {
    const qint64 first = clock.nowMs() + 60'000;
    setNextSlot(first);
    const std::vector<Duration> waits = await(whenAll(std::vector{
        reserve(100ms), reserve(10s), KivWindowsConnectionAdmission::reserveSlot(), reserve(1s), reserve(1s)}));

    EXPECT_EQ(nextSlot(), first + 250 + 5000 + 750 + 2000);
    EXPECT_GT(std::ranges::min(waits), 30s);
    EXPECT_LE(std::ranges::min(waits), 60s);
}

TEST_F(ConnectionAdmissionTest, WaitsForAnotherProcessThatHoldsTheLock) {
    QProcess other;
    other.start("flock", {lockPath, "sh", "-c", R"(echo locked; read slot; echo "$slot" > "$0")", nextPath});
    ASSERT_TRUE(other.waitForReadyRead());
    const Task<Duration> wait = reserve();
    const qint64 slot = clock.nowMs() + 60'000;
    other.write(QByteArray::number(slot) + '\n');

    EXPECT_GT(await(wait), 30s);
    EXPECT_EQ(nextSlot(), slot + 5000);
    other.waitForFinished();
}

TEST_F(ConnectionAdmissionTest, NothingWrongWithTheFilesMakesACallerWait) {
    for (const QByteArray& content :
         {QByteArray("soon"), QByteArray("1"), QByteArray::number(clock.nowMs() + 600'000)}) {
        writeFileAtomically(nextPath, content);
        EXPECT_EQ(await(reserve()), 0s);
        EXPECT_NEAR(nextSlot() - clock.nowMs(), 20'000, 15'000);
    }
    QFile::remove(lockPath);
    QDir().mkpath(lockPath);
    EXPECT_EQ(await(reserve()), 0s);
}

} // namespace
} // namespace quorvia::testing
