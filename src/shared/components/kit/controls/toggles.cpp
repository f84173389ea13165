/*
 * Provides check boxes, switches and chips as checkable `Pressable` widgets that differ mainly in
 * how they paint. The checked state is bound to a condition, and a tap on a check box or switch
 * calls `onChanged` with the opposite of what that condition says at that moment. A chip calls its
 * plain `onTap` instead and may hold a button of its own for removal.
 */
#include "shared/components/kit/controls/toggles.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/layout/layers_layout.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorvia::ui {
namespace {

// Paints the square alone; a text is a child label that `checkBox` places beside it.
class CheckBox final : public Pressable {
public:
    static constexpr int kBoxSize = 18;
    static constexpr int kInset = 3;

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box(kInset, (height() - kBoxSize) / 2, kBoxSize, kBoxSize);
        drawCheckBox(painter, box, isChecked(), isEnabled());
        // The hover and focus area is the square with the inset added back, 18 + 2 * 3 = 24 on a
        // side.
        drawStates(painter, box.marginsAdded(Insets(kInset)), 7);
    }
};

class Switch final : public Pressable {
public:
    Switch() {
        setFixedSize(44, 26);
        _slide.setDuration(120);
        _slide.setEasingCurve(QEasingCurve::OutCubic);
        connect(&_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            // A running slide is stopped before it gets new ends; the knob then starts from the
            // full opposite end, not from where it was.
            _slide.stop();
            _slide.setStartValue(on ? 0.0 : 1.0);
            _slide.setEndValue(on ? 1.0 : 0.0);
            // A switch that has not been painted yet takes its value without sliding, so a page
            // does not open with its knobs in motion.
            if (_wasPainted && isVisible()) {
                _slide.start();
            }
        });
    }

private:
    void paintEvent(QPaintEvent*) override {
        _wasPainted = true;
        const bool sliding = _slide.state() == QAbstractAnimation::Running;
        // Outside a slide the position comes straight from the checked state, which is right even
        // where the animation was skipped.
        const qreal position = sliding ? _slide.currentValue().toReal() : qreal(isChecked());
        const QRectF track = rect().marginsRemoved(Insets(2));
        // The widget of 44 by 26 leaves a track of 40 by 22 and a knob of 18. Its travel is 40 -
        // 18 - 4 = 18, from x = 4 to x = 22, with a gap of 2 at both ends.
        const qreal knob = track.height() - 4;
        QPainter painter(this);
        const QColor fill = isChecked() ? color::kAccent : color::kOutline;
        drawBox(painter, track, withOpacity(fill, isEnabled() ? 100 : 40), track.height());
        drawBox(painter, track, veil(), track.height());
        drawBox(painter, {track.x() + 2 + position * (track.width() - knob - 4), track.y() + 2, knob, knob},
                color::kWhite, knob);
        if (showsFocus()) {
            drawFocusRing(painter, rect(), height());
        }
    }

    QVariantAnimation _slide{this};
    bool _wasPainted = false;
};

class Chip final : public Pressable {
public:
    using Pressable::Pressable;

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The full height as radius rounds the ends; the outline has a colour just while the chip
        // is checked.
        drawBox(painter, rect(), isChecked() ? color::kAccentSoft : color::kFill, height(),
                isChecked() ? withOpacity(color::kFocus, 60) : QColor());
        drawStates(painter, rect(), height());
    }
};

QWidget* asToggle(Pressable* control, Text name, Condition on, BoolAction onChanged, Condition enabled) {
    // Without `onChanged` the gestures stay empty, and the control takes no focus and shows no
    // hover.
    if (onChanged) {
        // Copies the condition, which is moved away below, and asks it at the time of the tap.
        control->setGestures({.onTap = [on, onChanged] { onChanged(!on()); }});
    }
    // Must come before the binding: `setChecked` does nothing on a button that is not checkable.
    control->setCheckable(true);
    bindValue(control, std::move(on), &QAbstractButton::setChecked);
    return named(std::move(name), enabledWhile(std::move(enabled), control));
}

} // namespace

QWidget* checkBox(Text text, Condition checked, BoolAction onChanged, Condition enabled) {
    constexpr int kSide = CheckBox::kBoxSize + 2 * CheckBox::kInset;
    auto* box = new CheckBox;
    if (text.isGiven()) {
        // The label starts 5 pixels after the 24 of the square, and a click on it also counts,
        // since it lies inside the button.
        wrap(box, label(text), {kSide + 5, 2, 0, 2});
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    } else {
        box->setFixedSize(kSide, kSide);
    }
    return asToggle(box, std::move(text), std::move(checked), std::move(onChanged), std::move(enabled));
}

QWidget* toggle(Text name, Condition on, BoolAction onChanged, Condition enabled) {
    return asToggle(new Switch, std::move(name), std::move(on), std::move(onChanged), std::move(enabled));
}

QWidget* chip(Text text, const ChipOptions& options) {
    // Holds its own copy of the condition, since `options` is a reference that may be gone when
    // the colour is next asked for.
    const auto ink = [selected = options.selected] { return selected() ? color::kAccentText : color::kIcon; };
    QWidget* remove = options.onRemove ? iconButton("x"_icon, u"移除"_s, options.onRemove, {.size = 20}) : nullptr;
    auto* chip = new Chip({.onTap = options.onTap});
    wrap(chip, row({options.icon ? icon(options.icon, 14, ink) : nullptr,
                    label(text, [ink] { return type::kSecondary.in(ink()); }, {.lines = 1}), remove},
                   {.gap = remove ? 2 : 6, .padding = {12, 0, remove ? 6 : 12, 0}}));
    chip->setFixedHeight(28);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    chip->setCheckable(true);
    bindValue(chip, options.selected, &QAbstractButton::setChecked);
    return named(std::move(text), enabledWhile(options.enabled, chip));
}

} // namespace quorvia::ui
