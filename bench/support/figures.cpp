/*
 * Turns collected samples into percentiles, prints figures against their targets, and reads the
 * process's own memory from Linux's /proc. runBenchmarks frames a whole run: it sets up private
 * folders, runs the registered benchmarks with a reporter that prints only errors, and then
 * releases the tasks.
 */
#include "support/figures.h"

#include "base/files.h"
#include "base/task.h"
#include "support/environment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace quorvia::bench {
namespace {

/// The figures are the output; the library's own table would only bury them.
class ErrorsOnly final : public benchmark::BenchmarkReporter {
    // True lets the runs go ahead; false would make the library skip them.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                GetErrorStream() << run.benchmark_name() << ": " << run.error_message << '\n';
            }
        }
    }
};

// Takes the number between the field's name and the next "kB": "VmRSS: 204800 kB" gives 200. The
// field must include its colon.
double statusMiB(const QByteArray& field) {
    const QByteArray status = readFile("/proc/self/status");
    const QByteArray rest = status.mid(status.indexOf(field) + field.size());
    return rest.left(rest.indexOf("kB")).trimmed().toDouble() / 1024;
}

} // namespace

// Nearest rank, without interpolation: for the median of 7 values, 3.5 rounds up to rank 4, index
// 3. With 4 values it is rank 2, the lower of the middle pair. Percent 0 gives the smallest value,
// and an empty set makes `at` throw.
double Samples::percentile(double percent) const {
    std::vector<double> sorted = _values;
    std::ranges::sort(sorted);
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100 * static_cast<double>(sorted.size())));
    return sorted.at(std::max<std::size_t>(rank, 1) - 1);
}

void reportAtMost(std::string_view name, double measured, double target, std::string_view unit) {
    std::printf("%-64s %10.3f %-5s (at most %g)%s\n", std::string(name).c_str(), measured, std::string(unit).c_str(),
                target, measured <= target ? "" : "  MISS");
    // Shows each figure at once, even when the output goes to a pipe or file.
    std::fflush(stdout);
}

void reportMeasured(std::string_view name, double measured, std::string_view unit) {
    std::printf("%-64s %10.3f %s\n", std::string(name).c_str(), measured, std::string(unit).c_str());
    std::fflush(stdout);
}

void reportFramesAtScale(benchmark::State& state, const std::function<Samples(int)>& frames, FramesAtScale scale) {
    const std::string what(scale.what);
    for (auto _ : state) {
        // Each size twice, in turns, so that neither is measured only while the machine warms up or drifts.
        Samples few = frames(scale.few);
        Samples many = frames(scale.many);
        few.add(frames(scale.few));
        many.add(frames(scale.many));
        reportAtMost(what + ", 99th percentile", many.percentile(99), 8, "ms");
        reportAtMost(what + ", median against " + std::to_string(scale.few), many.median() / few.median(), 1.3,
                     "times");
    }
}

double residentMiB() {
    return statusMiB("VmRSS:");
}

double peakResidentMiB() {
    return statusMiB("VmHWM:");
}

// Writing 5 makes the kernel set the peak back to the current resident size.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

int runBenchmarks(int argc, char** argv) {
    const testing::PrivateFolders folders;
    benchmark::Initialize(&argc, argv);
    ErrorsOnly reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Comes before the return, while the private folders still exist.
    releaseAllTasks();
    return 0;
}

} // namespace quorvia::bench
