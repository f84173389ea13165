/*
 * Follows one press at a time and decides whether it becomes a tap, a long press, a secondary
 * click or a drag. `_origin` is set while the press is open, and `cancel` closes it for every
 * outcome.
 */
#include "shared/components/kit/input/gestures.h"

#include "shared/components/kit/binding/bind.h"

#include <QMouseEvent>

namespace quorvia::ui {
namespace {

constexpr int kDragSlop = 12;

} // namespace

bool GestureTracker::press(const QMouseEvent& event, Gestures gestures) {
    // A second button going down ends the press before it, even if the new one is not wanted.
    cancel();
    const bool left = event.button() == Qt::LeftButton;
    const bool wanted =
        left ? gestures.onTap || gestures.longPress() : event.button() == Qt::RightButton && gestures.secondaryClick();
    if (!wanted) {
        return false;
    }
    _gestures = std::move(gestures);
    _origin = event.globalPosition().toPoint();
    if (left && _gestures.longPress()) {
        // Keeps its own copy of the origin, since `cancel()` clears the member. With the press
        // closed, the later release is no tap.
        _longPress.start(kLongPressTime, [this, origin = *_origin] {
            cancel();
            if (_widget->isVisible()) {
                react(_widget, _gestures.longPress(), origin);
            }
        });
    }
    _widget->update();
    return true;
}

void GestureTracker::move(const QMouseEvent& event) {
    // Distance is the sum of both axes: 8 across and 5 down make 13, which is past the slop.
    if (_origin && (event.globalPosition().toPoint() - *_origin).manhattanLength() > kDragSlop) {
        cancel();
    }
}

bool GestureTracker::release(const QMouseEvent& event) {
    if (!isPressed()) {
        return false;
    }
    cancel();
    if (event.button() == Qt::RightButton) {
        react(_widget, _gestures.secondaryClick(), event.globalPosition().toPoint());
    } else {
        react(_widget, _gestures.onTap);
    }
    return true;
}

void GestureTracker::cancel() {
    _longPress.stop();
    if (std::exchange(_origin, std::nullopt)) {
        _widget->update();
    }
}

} // namespace quorvia::ui
