/*
 * Gives a button its gestures, its hover and focus look and its keyboard handling. Mouse events go
 * to `_tracker` instead of `QAbstractButton`; a tap found there calls `click()`, as Enter does,
 * and the `clicked` signal then runs `onTap`. Long presses and secondary clicks skip that signal
 * and call their actions directly.
 */
#include "shared/components/kit/input/pressable.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/layout/layers_layout.h"
#include "shared/components/kit/theme/painting.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>

namespace quorvia::ui {
namespace {

class Tappable final : public Pressable {
public:
    Tappable(Gestures gestures, int radius) : Pressable(std::move(gestures)), _radius(radius) {}

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawStates(painter, rect(), _radius);
    }

    int _radius;
};

} // namespace

Pressable::Pressable(Gestures gestures) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setGestures(std::move(gestures));
    // Reads `_gestures` at the time of the click, so `setGestures` may replace the action later.
    connect(this, &QAbstractButton::clicked, this, [this] { react(this, _gestures.onTap); });
}

void Pressable::setGestures(Gestures gestures) {
    _gestures = std::move(gestures);
    // A click leaves the focus where it is, such as in the field that a button sends.
    setFocusPolicy(_gestures.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (_gestures.onTap) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

QColor Pressable::veil(QColor ground) const {
    // `isDown()` covers a press by key, the tracker one by mouse, which the base class does not
    // see.
    const bool pressed = isDown() || _tracker.isPressed();
    if (!isEnabled() || _gestures.isEmpty() || !(pressed || underMouse())) {
        return color::kTransparent;
    }
    // On a dark ground the veil lightens. A ground without alpha counts as not given and gets the
    // usual colours.
    if (ground.alpha() > 0 && ground.lightness() < 80) {
        return withOpacity(color::kWhite, pressed ? 20 : 12);
    }
    return pressed ? color::kPressed : color::kHover;
}

void Pressable::drawStates(QPainter& painter, const QRectF& box, qreal radius, QColor ground) const {
    drawBox(painter, box, veil(ground), radius);
    if (showsFocus()) {
        drawFocusRing(painter, box, radius);
    }
}

void Pressable::focusInEvent(QFocusEvent* event) {
    // Focus that comes by Tab turns the flag on, and a mouse press turns it off again.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        _keyboardFocus = true;
    }
    QAbstractButton::focusInEvent(event);
}

void Pressable::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held Enter clicks once; its repeats are swallowed.
        if (!event->isAutoRepeat()) {
            click();
        }
    } else if (event->key() == Qt::Key_Menu && _gestures.secondaryClick()) {
        // A key has no pointer position, so the middle of the widget stands in for it.
        react(this, _gestures.secondaryClick(), mapToGlobal(rect().center()));
    } else if (event->modifiers().testFlag(Qt::AltModifier)) {
        // Leaves combinations with Alt to the widgets around instead of letting the base class act
        // on the key, such as on an arrow. Enter and the menu key are tested earlier and work with
        // Alt too.
        event->ignore();
    } else {
        QAbstractButton::keyPressEvent(event);
    }
}

void Pressable::mousePressEvent(QMouseEvent* event) {
    // The focus stays in a field, so its composition would otherwise be missing from what the button reads.
    QGuiApplication::inputMethod()->commit();
    _keyboardFocus = false;
    Gestures gestures = _gestures;
    if (gestures.onTap) {
        // The tracker gets `click()` in place of the action itself, so that mouse and keyboard
        // share one path and `clicked` is emitted. An absent `onTap` stays absent, or the tracker
        // would claim left presses it has no use for.
        gestures.onTap = [this] { click(); };
    }
    // A press that the tracker does not want stays unaccepted and goes on to the parent.
    event->setAccepted(_tracker.press(*event, std::move(gestures)));
}

// What is no tap goes on to the widgets around, where a drag may pull to refresh.
void Pressable::mouseMoveEvent(QMouseEvent* event) {
    _tracker.move(*event);
    event->setAccepted(_tracker.isPressed());
}

void Pressable::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(_tracker.release(*event));
}

QWidget* tappable(Text name, QWidget* child, Gestures gestures, int radius) {
    return named(std::move(name), wrap(new Tappable(std::move(gestures), radius), child));
}

} // namespace quorvia::ui
