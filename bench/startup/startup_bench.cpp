#include "base/text.h"
#include "support/figures.h"
#include "support/programs.h"

#include <QTemporaryDir>

#include <chrono>

namespace quorvia::bench {
namespace {

using std::chrono::milliseconds;

// Counted rounds; the loop runs one more, round 0. With seven samples the median is the fourth
// smallest, a measured value.
constexpr int kRounds = 7;
/// How long a program rests on its first page before its memory is read.
constexpr milliseconds kSettling{1500};

// The folder is new for each start, so no client finds data left by an earlier one. It is removed
// on return, after `firstPaint` has stopped the process.
FirstPaint startClient(const StandInProgram& standIn) {
    const QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORVIA_LOCAL_SETTINGS"_s, standIn.settingsFor(folder.path()));
    return firstPaint(QString::fromUtf8(QUORVIA_CLIENT_PROGRAM), QString::fromUtf8(QUORVIA_PAINT_PROBE),
                      "quorvia::LoginPage", environment, kSettling);
}

FirstPaint startBaseline() {
    return firstPaint(QString::fromUtf8(QUORVIA_BASELINE_PROGRAM), QString::fromUtf8(QUORVIA_PAINT_PROBE), "QLabel",
                      QProcessEnvironment::systemEnvironment(), kSettling);
}

/// Medians over rounds that alternate the two programs, after one round that only warms the caches.
void startToSignIn(benchmark::State& state) {
    for (auto _ : state) {
        const StandInProgram standIn(QString::fromUtf8(QUORVIA_STANDIN_PROGRAM));
        Samples clientTime;
        Samples baselineTime;
        Samples clientMemory;
        Samples baselineMemory;
        for (int round = 0; round <= kRounds; ++round) {
            // Even rounds start the client first, odd rounds the baseline. Of the counted rounds,
            // 2, 4 and 6 begin with the client and 1, 3, 5 and 7 with the baseline.
            const bool clientFirst = round % 2 == 0;
            const FirstPaint first = clientFirst ? startClient(standIn) : startBaseline();
            const FirstPaint second = clientFirst ? startBaseline() : startClient(standIn);
            if (round == 0) {
                continue;
            }
            // Puts the results back under their programs, whichever ran first.
            const FirstPaint& client = clientFirst ? first : second;
            const FirstPaint& baseline = clientFirst ? second : first;
            clientTime.add(client.paintedMs);
            baselineTime.add(baseline.paintedMs);
            clientMemory.add(client.residentMiB);
            baselineMemory.add(baseline.residentMiB);
        }
        reportMeasured("window with one label, start to painted, median", baselineTime.median(), "ms");
        reportMeasured("client, start to painted sign-in page, median", clientTime.median(), "ms");
        // A ratio rather than a time: 300 ms against 200 ms gives 1.5, which just meets the
        // target.
        reportAtMost("sign-in page painted, times the window with one label",
                     clientTime.median() / baselineTime.median(), 1.5, "times");
        reportMeasured("window with one label, resident memory, median", baselineMemory.median(), "MiB");
        reportMeasured("client at the sign-in page, resident memory, median", clientMemory.median(), "MiB");
        reportAtMost("memory at the sign-in page, times the window with one label",
                     clientMemory.median() / baselineMemory.median(), 1.75, "times");
    }
}
BENCHMARK(startToSignIn)->Iterations(1);

} // namespace
} // namespace quorvia::bench
