#pragma once

#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/theme/colors.h"

#include <QAbstractButton>

namespace quorvia::ui {

/// The base of everything that can be pressed with the mouse, Space or Enter. Its checked state follows only
/// `setChecked`, never a click.
class Pressable : public QAbstractButton {
    Q_OBJECT

public:
    explicit Pressable(Gestures gestures = {});

    void setGestures(Gestures gestures);

protected:
    /// The veil for the pointer's state over a ground of that colour; transparent at rest.
    [[nodiscard]] QColor veil(QColor ground = color::kSurface) const;
    /// Whether it has the focus and got it from the keyboard.
    [[nodiscard]] bool showsFocus() const { return _keyboardFocus && hasFocus(); }
    /// Paints the veil and the focus ring.
    void drawStates(QPainter& painter, const QRectF& box, qreal radius, QColor ground = color::kSurface) const;

    void nextCheckState() override {}
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Gestures _gestures;
    GestureTracker _tracker{this};
    bool _keyboardFocus = false;
};

/// Makes any content pressable, under an accessible name.
QWidget* tappable(Text name, QWidget* child, Gestures gestures, int radius = 8);

} // namespace quorvia::ui
