/*
 * Draws a horizontal slider over a range of whole numbers and turns mouse and key input into
 * requests for a new value. Input runs through `_ask`, which rounds to a step and calls
 * `onChanged`, but leaves `_value` alone. The knob moves when the bound value comes back through
 * `setValue`, so an owner that ignores a request keeps the knob where it was.
 */
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/controls/toggles.h"
#include "shared/components/kit/theme/painting.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace quorvia::ui {
namespace {

constexpr int kKnob = 18;
// Half the knob, 9, plus the 3 pixels by which the focus ring reaches past it: at either end of
// the track both still fit in the widget.
constexpr int kInset = kKnob / 2 + 3;

class Slider final : public QWidget {
public:
    explicit Slider(const SliderOptions& options) : _options(options), _value(options.min) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setValue(int value) {
        _value = std::clamp(value, _options.min, _options.max);
        setAccessibleDescription(QString::number(_value));
        update();
    }

    QSize sizeHint() const override { return {200, 32}; }

private:
    [[nodiscard]] qreal _xOf(int value) const {
        // At a width of 224 the track is 200 long, so 25 in 0 to 100 lies at 12 + 50 = 62. The
        // lower bound of 1 avoids dividing by zero when `min` equals `max`.
        return kInset + qreal(width() - 2 * kInset) * (value - _options.min) / std::max(1, _options.max - _options.min);
    }

    void _ask(qreal value) {
        // Steps count from `min`, not from zero: with `min` 5 and `step` 10, 22 becomes 5 + 2 * 10
        // = 25. Rounding may pass the end, as 10 does in 0 to 10 by 4, which gives 12, so the
        // clamp comes after it.
        const int stepped = _options.min + qRound((value - _options.min) / _options.step) * _options.step;
        if (const int wanted = std::clamp(stepped, _options.min, _options.max); wanted != _value) {
            react(this, _options.onChanged, wanted);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal middle = height() / 2.0;
        const qreal x = _xOf(_value);
        const QColor lit = isEnabled() ? color::kAccent : color::kDisabledText;
        drawBox(painter, QRectF(kInset, middle - 2, width() - 2 * kInset, 4), color::kDivider, 2);
        drawBox(painter, QRectF(kInset, middle - 2, x - kInset, 4), lit, 2);
        const QRectF knob(x - kKnob / 2.0, middle - kKnob / 2.0, kKnob, kKnob);
        drawBox(painter, knob, lit, kKnob);
        drawBox(painter, knob.adjusted(4, 4, -4, -4), color::kWhite, kKnob);
        if (hasFocus()) {
            drawFocusRing(painter, knob.adjusted(-3, -3, 3, 3), kKnob);
        }
    }

    // A press jumps to the pointer at once; `buttons()` already holds the button that is going
    // down.
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons().testFlag(Qt::LeftButton)) {
            const qreal fraction = (event->position().x() - kInset) / std::max(1, width() - 2 * kInset);
            _ask(_options.min + fraction * (_options.max - _options.min));
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Left:
            return _ask(_value - _options.step);
        case Qt::Key_Right:
            return _ask(_value + _options.step);
        case Qt::Key_Home:
            return _ask(_options.min);
        case Qt::Key_End:
            return _ask(_options.max);
        default:
            // Hands other keys on to the parent widget.
            event->ignore();
        }
    }

    SliderOptions _options;
    int _value;
};

} // namespace

QWidget* slider(const SliderOptions& options) {
    auto* slider = new Slider(options);
    bindValue(slider, options.value, &Slider::setValue);
    return named(options.name, enabledWhile(options.enabled, slider));
}

} // namespace quorvia::ui
