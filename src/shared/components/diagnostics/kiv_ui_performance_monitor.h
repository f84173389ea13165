#pragma once

#include "base/clock.h"
#include "core/diagnostics/ui_activity/kiv_frame_jank_window.h"

#include <QObject>

#include <optional>

namespace quorvia {

/// Times every repaint of a window, and every 10 seconds tells the operation log if they were slow.
class KivUiPerformanceMonitor : public QObject {
public:
    KivUiPerformanceMonitor() = default;
    ~KivUiPerformanceMonitor() override;

    /// A second call does nothing.
    void start();
    /// Stops and records the last period. The monitor can be started again.
    void dispose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _timeFrame(QObject* window, QEvent* updateRequest);
    void _closeWindow();

    KivFrameJankWindow _window;
    Timer _timer;
    bool _started = false;
    bool _inFrame = false;
    std::optional<Duration> _firstPaintAt;
};

} // namespace quorvia
