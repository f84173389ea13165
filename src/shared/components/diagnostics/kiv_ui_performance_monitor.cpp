/*
 * Measures how long widgets take to handle an UpdateRequest, the event in which Qt repaints a
 * window, by filtering the events of the whole application. A repaint that reaches a paint event
 * is split into building and rastering time and added to a tally. A periodic timer looks at the
 * tally and writes one log entry if it counts as janky, and nothing otherwise. The filter and the
 * timer are switched on and off together.
 */
#include "shared/components/diagnostics/kiv_ui_performance_monitor.h"

#include "core/diagnostics/kiv_operation_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include <utility>

namespace quorvia {

namespace {

constexpr auto kWindowLength = 10s;

} // namespace

KivUiPerformanceMonitor::~KivUiPerformanceMonitor() {
    dispose();
}

void KivUiPerformanceMonitor::start() {
    // `exchange` sets the flag and tells whether it was set before, so filter and timer are set up
    // once per start.
    if (!std::exchange(_started, true)) {
        QCoreApplication::instance()->installEventFilter(this);
        _timer.startPeriodic(kWindowLength, [this] { _closeWindow(); });
    }
}

void KivUiPerformanceMonitor::dispose() {
    if (std::exchange(_started, false)) {
        QCoreApplication::instance()->removeEventFilter(this);
        _timer.stop();
        // The period that was cut short is still judged, after the timer has stopped. A monitor
        // that is not running never gets here, so a second `dispose` records nothing.
        _closeWindow();
    }
}

bool KivUiPerformanceMonitor::eventFilter(QObject* watched, QEvent* event) {
    // The request sent by `_timeFrame` passes through this filter again. Without this branch it
    // would be timed and sent anew without end.
    if (_inFrame) {
        if (event->type() == QEvent::Paint && !_firstPaintAt) {
            _firstPaintAt = Clock::current().elapsed();
        }
        return false;
    }
    if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType()) {
        return false;
    }
    _timeFrame(watched, event);
    // The receiver has already had the event, so true keeps Qt from delivering it a second time.
    return true;
}

// A filter sees only an event's beginning, so this one delivers the request itself to learn when it ends.
// Building lasts until the first widget paints; the rest is rastering.
void KivUiPerformanceMonitor::_timeFrame(QObject* window, QEvent* updateRequest) {
    const QScopedValueRollback inFrame(_inFrame, true);
    _firstPaintAt.reset();
    const Duration start = Clock::current().elapsed();
    QCoreApplication::sendEvent(window, updateRequest);
    const Duration end = Clock::current().elapsed();
    // A request that painted nothing is not counted. With the start at 100 ms, the first paint at
    // 104 and the end at 112, the frame has 4 ms of building, 8 of rastering and 12 in total.
    if (_firstPaintAt) {
        _window.add({.buildMs = toMilliseconds(*_firstPaintAt - start),
                     .rasterMs = toMilliseconds(end - *_firstPaintAt),
                     .totalMs = toMilliseconds(end - start)});
    }
}

void KivUiPerformanceMonitor::_closeWindow() {
    const KivFrameJankSnapshot frames = _window.takeSnapshot();
    if (!frames.isJanky()) {
        return;
    }
    KivOperationLog::record(u"performance"_s, u"ui_frame_jank_window"_s,
                            {.result = u"error"_s,
                             .message = u"ui_frame_jank_detected"_s,
                             .details = Json::object({
                                 {"windowMs", toMilliseconds(kWindowLength)},
                                 {"frameCount", frames.frameCount},
                                 {"framesOver32Ms", frames.framesOver32Ms},
                                 {"framesOver100Ms", frames.framesOver100Ms},
                                 {"maxBuildMs", frames.maxBuildMs},
                                 {"maxRasterMs", frames.maxRasterMs},
                                 {"maxTotalMs", frames.maxTotalMs},
                                 {"page", KivOperationLog::currentPage()},
                             })});
}

} // namespace quorvia
