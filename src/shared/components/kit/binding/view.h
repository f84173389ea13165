#pragma once

#include <QWidget>

namespace quorvia::ui {

/// A part of the screen that is built once and then kept up to date: at most once per turn of the event loop,
/// `sync()` runs and then every binding inside. A view nested in another syncs on its own.
class View : public QWidget {
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);

    /// The nearest view that is or holds the widget.
    [[nodiscard]] static View* around(QWidget* widget);

    /// Fills the view, in place of what it held.
    virtual void setBody(QWidget* body);

    void requestSync();
    /// Runs a requested sync at once, for code that must measure the result.
    void flushSync();
    [[nodiscard]] bool isSyncing() const { return _syncing; }

    /// Syncs whenever the signal fires.
    template <class Sender, class Signal>
    void watch(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &View::requestSync);
    }

    /// Whether the view was closed or retired and only waits to be deleted.
    [[nodiscard]] bool hasEnded() const { return _ended; }
    /// Stops the view's syncs and coroutines for good.
    void end();

signals:
    void synced();
    void ended();

protected:
    /// For what bindings cannot say.
    virtual void sync() {}
    /// Runs once, from the event loop after construction, when the view has its place and may open a dialog.
    virtual void opened() {}

    bool event(QEvent* event) override;

private:
    bool _syncRequested = false;
    bool _syncing = false;
    bool _opened = false;
    bool _ended = false;
};

} // namespace quorvia::ui
