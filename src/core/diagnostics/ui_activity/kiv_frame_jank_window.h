#pragma once

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace quorvia {

struct KivFrameTimingSample {
    qint64 buildMs = 0;
    qint64 rasterMs = 0;
    qint64 totalMs = 0;
};

struct KivFrameJankSnapshot {
    qint64 frameCount = 0;
    qint64 framesOver32Ms = 0;
    qint64 framesOver100Ms = 0;
    qint64 maxBuildMs = 0;
    qint64 maxRasterMs = 0;
    qint64 maxTotalMs = 0;

    /// Whether the user will have noticed: several slow frames, or one very slow one.
    [[nodiscard]] bool isJanky() const { return framesOver32Ms >= 3 || maxTotalMs >= 150; }
};

/// Sums up the frames of one period.
class KivFrameJankWindow {
public:
    void add(const KivFrameTimingSample& sample) {
        _counters.frameCount += 1;
        _counters.framesOver32Ms += sample.totalMs > 32 ? 1 : 0;
        _counters.framesOver100Ms += sample.totalMs > 100 ? 1 : 0;
        _counters.maxBuildMs = std::max(_counters.maxBuildMs, sample.buildMs);
        _counters.maxRasterMs = std::max(_counters.maxRasterMs, sample.rasterMs);
        _counters.maxTotalMs = std::max(_counters.maxTotalMs, sample.totalMs);
    }

    /// Ends the period and starts an empty one.
    [[nodiscard]] KivFrameJankSnapshot takeSnapshot() { return std::exchange(_counters, {}); }

private:
    KivFrameJankSnapshot _counters;
};

} // namespace quorvia
