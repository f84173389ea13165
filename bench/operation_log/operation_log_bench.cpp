/*
 * Measures what one KivOperationLog record costs its caller, and how often a burst of records
 * rewrites the preferences file. Both benchmarks build a ConfiguredLog first and send the same
 * kind of event through recordTypicalEvent. The burst runs on the fake clock and detects writes by
 * the file's modification time.
 */
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/figures.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QFileInfo>

#include <filesystem>
#include <utility>

namespace quorvia::bench {
namespace {

using namespace testing;

constexpr int kBurst = 1000;

struct ConfiguredLog {
    // Runs once the members below are built, and waits out the crash recovery so that it does not
    // overlap the measurements.
    ConfiguredLog() { await(KivOperationLog::waitForNativeCrashRecovery()); }

    // Declared first, so the folders exist before the server and log are built and outlive both.
    PrivateFolders folders;
    FakeClock clock;
    TestServer server;
    RecordedLog log;
};

void recordTypicalEvent(int serial) {
    KivOperationLog::record(u"http"_s, u"request"_s,
                            {.result = u"success"_s,
                             .chatlinkid = u"-30412"_s,
                             .details = Json::object({{"path", "/chat/list"},
                                                      {"status", 200},
                                                      {"elapsedMs", serial},
                                                      {"token", "secret"},
                                                      {"route", Json::object({{"id", "shanghai-1"}})}})});
}

void recordOneEvent(benchmark::State& state) {
    const ConfiguredLog configured;
    Samples record;
    int serial = 0;
    for (auto _ : state) {
        record.time([&] { recordTypicalEvent(++serial); });
    }
    // Samples are in milliseconds: a median of 0.012 is reported as 12 µs.
    reportAtMost("KivOperationLog::record, median", record.median() * 1000, 20, "µs");
}
BENCHMARK(recordOneEvent)->Iterations(10'000);

/// The event loop and the workers get their turn after every record, so nothing but the log can merge the writes.
void persistABurst(benchmark::State& state) {
    ConfiguredLog configured;
    settle();
    const auto preferences =
        QFileInfo(BuildSettings::current().supportFolder + "/kiv_preferences_profile_1.json").filesystemFilePath();
    // Throws if the file does not exist, so the log must have written it by the time `settle`
    // returns.
    auto writtenAt = std::filesystem::last_write_time(preferences);
    int writes = 0;
    for (auto _ : state) {
        for (int serial = 0; serial < kBurst; ++serial) {
            recordTypicalEvent(serial);
            // Spreads 800 ms of fake time evenly over the 1,000 records.
            configured.clock.advance(Duration(800ms) / kBurst);
            const auto now = std::filesystem::last_write_time(preferences);
            // `exchange` stores the new time and returns the previous one, so an unchanged file
            // adds nothing.
            writes += std::exchange(writtenAt, now) != now ? 1 : 0;
        }
    }
    reportAtMost("preferences writes for a burst of 1,000 records", writes, 1, "writes");
}
BENCHMARK(persistABurst)->Iterations(1);

} // namespace
} // namespace quorvia::bench
