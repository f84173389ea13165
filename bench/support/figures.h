#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

/// A benchmark measures and then states its figures:
///
///     void loadRecent(benchmark::State& state) {
///         Samples load;
///         for (auto _ : state) { load.time([&] { ... }); }
///         reportAtMost("loadRecent, median", load.median(), 2, "ms");
///     }
///     BENCHMARK(loadRecent)->Iterations(200);
namespace quorvia::bench {

/// Durations in milliseconds, or other figures of one unit.
class Samples {
public:
    template <class Fn>
    void time(Fn&& fn) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        add(std::chrono::steady_clock::now() - start);
    }
    void add(std::chrono::duration<double, std::milli> duration) { _values.push_back(duration.count()); }
    void add(double value) { _values.push_back(value); }
    void add(const Samples& more) { _values.insert(_values.end(), more._values.begin(), more._values.end()); }

    [[nodiscard]] double percentile(double percent) const;
    [[nodiscard]] double median() const { return percentile(50); }
    [[nodiscard]] double longest() const { return percentile(100); }

private:
    std::vector<double> _values;
};

/// Prints a figure beside its target, with MISS when it is above.
void reportAtMost(std::string_view name, double measured, double target, std::string_view unit);
/// Prints a figure that has no target of its own, such as what a ratio's two sides measured.
void reportMeasured(std::string_view name, double measured, std::string_view unit);

/// A frame measured at two sizes of its content: `what` names the frame at the larger size, as in "10,000 contacts,
/// scrolled frame".
struct FramesAtScale {
    std::string_view what;
    int few;
    int many;
};

/// Measures the frames at both sizes and states the larger size's 99th percentile, at most 8 ms, and its median
/// against the smaller size's, at most 1.3 times: a frame stays smooth, and does not slow as the content grows.
void reportFramesAtScale(benchmark::State& state, const std::function<Samples(int)>& frames, FramesAtScale scale);

/// The process's resident memory, now and at its highest since `resetPeakMemory`.
[[nodiscard]] double residentMiB();
[[nodiscard]] double peakResidentMiB();
void resetPeakMemory();

int runBenchmarks(int argc, char** argv);

} // namespace quorvia::bench
