#include "shared/components/kit/modal/modal.h"

#include "shared/components/kit/theme/painting.h"

#include <QKeyEvent>
#include <QPainter>

namespace quorvia::ui {

Modal::Modal(Look look) : _look(look) {}

void Modal::tieTo(QWidget* context) {
    if (!context) {
        return;
    }
    // The context is half destroyed then, so the focus is not handed back before the next turn.
    connect(context, &QObject::destroyed, this, &View::end);
    connect(context, &QObject::destroyed, this, [this] { pop(); }, Qt::QueuedConnection);
    if (const View* view = View::around(context); view && view->hasEnded()) {
        pop();
    } else if (view) {
        connect(view, &View::ended, this, [this] { pop(); });
        watch(view, &View::synced);
    }
}

void Modal::back() {
    if (_dismissable) {
        pop();
    }
}

void Modal::setPanel(QWidget* panel) {
    _panel = panel;
    panel->setParent(this);
}

int Modal::panelHeight(int width) const {
    return _panel->heightForWidth(width);
}

bool Modal::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (_panel && (type == QEvent::LayoutRequest || type == QEvent::Resize || type == QEvent::Show)) {
        if (const QRect place = placePanel(); place != _panel->geometry()) {
            _panel->setGeometry(place);
            update();
        }
    }
    return Route::event(event);
}

void Modal::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect box = _panel->geometry();
    if (!box.marginsRemoved(Insets(_look.radius)).contains(event->rect())) {
        if (_look.dimsPage) {
            painter.fillRect(rect(), color::kScrim);
        }
        drawShadow(painter, box, _look.radius, _look.shadow);
    }
    drawBox(painter, box, color::kSurface, _look.radius, _look.dimsPage ? QColor() : color::kDivider);
}

void Modal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        back();
    } else {
        Route::keyPressEvent(event);
    }
}

void Modal::mousePressEvent(QMouseEvent* event) {
    if (!_panel->geometry().contains(event->position().toPoint())) {
        back();
    }
}

} // namespace quorvia::ui
