#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace quorvia::ui {

/// Repaints a widget frame after frame while it is running and the widget shows.
class Ticker final : public QObject {
public:
    static constexpr int kFrameMilliseconds = 25;

    explicit Ticker(QWidget* widget);

    void setRunning(bool running);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    QWidget* _widget;
    QBasicTimer _timer;
    bool _running = false;
};

} // namespace quorvia::ui
