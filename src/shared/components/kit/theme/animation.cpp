/*
 * Calls update() on a widget from a timer that runs while both the running flag and the widget's
 * visibility allow it.
 */
#include "shared/components/kit/theme/animation.h"

#include <QEvent>

namespace quorvia::ui {

Ticker::Ticker(QWidget* widget) : QObject(widget), _widget(widget) {
    widget->installEventFilter(this);
}

void Ticker::setRunning(bool running) {
    // Remembered even while the widget is hidden, so that the Show event can start the timer
    // again.
    _running = running;
    if (!running || !_widget->isVisible()) {
        _timer.stop();
    } else if (!_timer.isActive()) {
        _timer.start(kFrameMilliseconds, this);
    }
}

bool Ticker::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        _timer.stop();
    } else if (event->type() == QEvent::Show) {
        setRunning(_running);
    }
    return false;
}

void Ticker::timerEvent(QTimerEvent*) {
    _widget->update();
}

} // namespace quorvia::ui
