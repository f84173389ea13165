/*
 * Gives everything a navigator stacks its common behaviour. Leaving goes from back(), which a
 * subclass may override, to pop(), which hands the route and its result to the navigator.
 */
#include "shared/components/kit/navigation/route.h"

#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/navigation/navigator.h"

#include <QKeyEvent>

namespace quorvia::ui {

Route::Route() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

Route* Route::holding(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* route = qobject_cast<Route*>(widget); route && route->isPushed()) {
            return route;
        }
    }
    return nullptr;
}

// An embedded page takes the answer of the nearest pushed route above it, and counts as uncovered
// when there is none.
bool Route::isCovered() const {
    const Route* pushed = isPushed() ? this : holding(parentWidget());
    return pushed && pushed->_covered;
}

void Route::pop(std::any result) {
    if (_navigator) {
        _navigator->_pop(this, std::move(result));
    }
}

void Route::keyPressEvent(QKeyEvent* event) {
    if (isPushed() && event->key() == Qt::Key_Left && event->modifiers().testFlag(Qt::AltModifier)) {
        return back();
    }
    if (event->key() == Qt::Key_F5) {
        for (Scroller* scroller : findChildren<Scroller*>()) {
            if (scroller->isVisible() && scroller->canRefresh()) {
                scroller->refresh();
                return;
            }
        }
    }
    // An ignored key travels on to the parent widget, so Alt+Left in an embedded page can still
    // reach the pushed route around it.
    event->ignore();
}

// A click on nothing takes the focus out of a field.
void Route::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
    if (event->isAccepted()) {
        setFocus(Qt::MouseFocusReason);
    }
}

} // namespace quorvia::ui
