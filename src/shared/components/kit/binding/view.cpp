/*
 * Gathers sync requests into one posted event and runs them. A request sets a flag and posts; the
 * event handler flushes, which runs the view's own sync, then its bindings, then the signal.
 * Ending is one-way and turns later requests and flushes into no-ops.
 */
#include "shared/components/kit/binding/view.h"

#include "base/task.h"
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/layout/layers_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>

#include <utility>

namespace quorvia::ui {
namespace {

const auto kSyncEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

View::View(QWidget* parent) : QWidget(parent) {
    requestSync();
}

View* View::around(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<View*>(widget)) {
            return view;
        }
    }
    return nullptr;
}

void View::setBody(QWidget* body) {
    // The cast relies on any layout already present being a LayersLayout.
    auto* single = layout() ? static_cast<LayersLayout*>(layout()) : new LayersLayout(this);
    single->setWidgets({body});
    requestSync();
}

void View::requestSync() {
    if (!_ended && !std::exchange(_syncRequested, true)) {
        // Ahead of layout and paint requests, so that no frame shows the old state.
        QCoreApplication::postEvent(this, new QEvent(kSyncEvent), Qt::HighEventPriority);
    }
}

void View::flushSync() {
    // The flag is tested last, so a nested call during a sync leaves a pending request intact. It
    // is cleared before sync() runs, so a request made from there posts a new event.
    if (_ended || _syncing || !std::exchange(_syncRequested, false)) {
        return;
    }
    const QScopedValueRollback syncing(_syncing, true);
    sync();
    // sync() may itself end the view.
    if (!_ended) {
        detail::runBindings(this);
        emit synced();
    }
}

void View::end() {
    if (!std::exchange(_ended, true)) {
        endTasksOf(this);
        emit ended();
    }
}

bool View::event(QEvent* event) {
    if (event->type() != kSyncEvent) {
        return QWidget::event(event);
    }
    flushSync();
    if (!_ended && !std::exchange(_opened, true)) {
        opened();
    }
    return true;
}

} // namespace quorvia::ui
