// Tells a benchmark when a widget of a given class is first on screen.
//
// Loaded with LD_PRELOAD into a program that is started as it is. It watches the application's events from the
// moment the application object exists. When the first paint of the widget whose class `QUORVIA_PROBE_WIDGET` names,
// or of a widget inside it, has been handled and its frame flushed, it writes the monotonic clock, in nanoseconds,
// to the file `QUORVIA_PROBE_FILE` and stops watching.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <time.h>

namespace {

qint64 monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class FirstPaint final : public QObject {
public:
    FirstPaint(QByteArray className, QString file) : _className(std::move(className)), _file(std::move(file)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !_seen && watched->isWidgetType() &&
            isWatched(static_cast<QWidget*>(watched))) {
            _seen = true;
            // The frame is flushed in the same turn that paints it.
            QTimer::singleShot(0, this, &FirstPaint::report);
        }
        return false;
    }

private:
    bool isWatched(const QWidget* widget) const {
        for (; widget != nullptr; widget = widget->parentWidget()) {
            if (_className == widget->metaObject()->className()) {
                return true;
            }
        }
        return false;
    }

    void report() {
        const qint64 painted = monotonicNanoseconds();
        QCoreApplication::instance()->removeEventFilter(this);
        QFile file(_file);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(painted) + '\n');
        }
    }

    QByteArray _className;
    QString _file;
    bool _seen = false;
};

void installProbe() {
    QByteArray className = qgetenv("QUORVIA_PROBE_WIDGET");
    QString file = qEnvironmentVariable("QUORVIA_PROBE_FILE");
    if (className.isEmpty() || file.isEmpty()) {
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    auto* probe = new FirstPaint(std::move(className), std::move(file));
    probe->setParent(application);
    application->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
