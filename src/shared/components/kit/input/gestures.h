#pragma once

#include "base/clock.h"
#include "shared/components/kit/binding/value.h"

#include <QPoint>

#include <chrono>
#include <optional>

class QMouseEvent;
class QWidget;

namespace quorvia::ui {

inline constexpr std::chrono::milliseconds kLongPressTime{500};

/// Takes the pointer's position on the screen, as `showMenu` does.
using PointAction = std::function<void(QPoint)>;

struct Gestures {
    Action onTap;
    /// A long press, a secondary click or the menu key, unless one of the next two takes it.
    PointAction onMenu;
    PointAction onLongPress;
    PointAction onSecondaryClick;

    [[nodiscard]] bool isEmpty() const { return !onTap && !onMenu && !onLongPress && !onSecondaryClick; }
    [[nodiscard]] PointAction longPress() const { return onLongPress ? onLongPress : onMenu; }
    [[nodiscard]] PointAction secondaryClick() const { return onSecondaryClick ? onSecondaryClick : onMenu; }
};

/// Tells taps, long presses and secondary clicks apart for a widget that hands it its mouse events.
class GestureTracker {
public:
    explicit GestureTracker(QWidget* widget) : _widget(widget) {}

    /// Begins a press on something with these gestures. Answers whether it has a use for the button.
    bool press(const QMouseEvent& event, Gestures gestures);
    /// A press that travels becomes a drag and is no tap any more.
    void move(const QMouseEvent& event);
    /// Answers whether it was a tap.
    bool release(const QMouseEvent& event);
    void cancel();

    [[nodiscard]] bool isPressed() const { return _origin.has_value(); }

private:
    QWidget* _widget;
    Gestures _gestures;
    std::optional<QPoint> _origin;
    Timer _longPress;
};

} // namespace quorvia::ui
