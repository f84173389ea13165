/*
 * Builds the kit's text and icon buttons. The text button functions choose a ButtonLook and pass
 * it on to makeButton, while iconButton sets up its own widget; both then use bindContent. That
 * gathers everything that can change into one Content value, and setContent compares it with the
 * last one, so a sync that changes nothing costs no layout or repaint. Painting reads the stored
 * content and the widget's state, not the bindings.
 */
#include "shared/components/kit/controls/buttons.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/layout/boxes.h"
#include "shared/components/kit/theme/animation.h"
#include "shared/components/kit/theme/painting.h"

#include <QPainter>

namespace quorvia::ui {
namespace {

constexpr int kIconGap = 6;
constexpr int kBadgeHeight = 14;
constexpr TextStyle kBadgeText{10, 600, color::kWhite};

class Button final : public Pressable {
public:
    // Holds what may change after construction; the look and the shadow stay fixed. The defaulted
    // comparison lets setContent skip equal content, and it takes in a newly added field by
    // itself.
    struct Content {
        QString label;
        Icon icon;
        bool iconAfterLabel = false;
        bool busy = false;
        bool enabled = true;

        friend bool operator==(const Content&, const Content&) = default;
    };

    Button(const ButtonLook& look, Action onPress, int shadow)
        : Pressable({.onTap = std::move(onPress)}), _look(look), _shadow(shadow) {}

    void setContent(const Content& content) {
        // A new button already holds the default content, so a first content equal to it stops
        // here. That works only as long as the defaults describe a fresh widget: no label, enabled
        // and not busy.
        if (content == _content) {
            return;
        }
        // Stored before updateGeometry, since sizeHint measures the label and icon from _content.
        _content = content;
        setAccessibleName(content.label);
        // Busy disables the widget so that it takes no presses; paintEvent looks at _content.busy
        // to tell this from a plain disabled button.
        setEnabled(content.enabled && !content.busy);
        _ticker.setRunning(content.busy);
        updateGeometry();
        update();
    }

    // The shadow's room is added here and taken off again in paintEvent. A medium look with an
    // icon and a label 50 wide gives 16 + 6 + 50 + 2 * 16 = 104 by 36 without a shadow.
    QSize sizeHint() const override {
        return QSize(_contentWidth() + 2 * _look.padding, _look.height).grownBy(Insets(_shadow));
    }

private:
    [[nodiscard]] int _iconWidth() const { return _content.icon ? _look.iconSize + kIconGap : 0; }
    [[nodiscard]] int _contentWidth() const { return _iconWidth() + _look.label.widthOf(_content.label); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = rect().marginsRemoved(Insets(_shadow));
        // A busy button is disabled as a widget, so isEnabled() alone would grey it; it keeps its
        // normal colours unless the look asks for dimming.
        const bool lit = isEnabled() || (_content.busy && !_look.dimmedWhileBusy);
        const QColor fill = lit ? _look.fill : _look.disabledFill;
        const QColor ink = lit ? _look.label.color : _look.disabledLabel;
        if (_shadow > 0) {
            drawShadow(painter, box, _look.radius, _shadow);
        }
        // An invalid outline is passed on as it is, so a button without a border does not gain one
        // when disabled.
        drawBox(painter, box, fill, _look.radius, lit || !_look.outline.isValid() ? _look.outline : color::kDivider);
        drawStates(painter, box, _look.radius, fill);

        const int size = _look.iconSize;
        // Content too wide for the box is cut back, leaving 8 pixels in total, or less when the
        // padding is smaller. A box 100 wide with padding 16 leaves 92 for the content; with
        // padding 2 it leaves 96.
        const int width = std::min(_contentWidth(), box.width() - std::min(2 * _look.padding, 8));
        const int left = box.x() + (box.width() - width) / 2;
        // With an icon of 16 after a label of 50, the width is 72: the label takes 0 to 50, the
        // gap 6, and the icon starts at 72 - 16 = 56.
        const int iconLeft = _content.iconAfterLabel ? left + width - size : left;
        const int labelLeft = _content.iconAfterLabel ? left : left + _iconWidth();
        const QRect iconBox(iconLeft, box.y() + (box.height() - size) / 2, size, size);
        // The label is not drawn in this case but still counts in _contentWidth, so the button
        // keeps its width while busy.
        if (_content.busy && !_content.icon) {
            drawSpinner(painter, iconBox.translated((width - size) / 2, 0), ink);
            return;
        }
        if (_content.busy) {
            drawSpinner(painter, iconBox, ink);
        } else {
            drawIcon(painter, iconBox, _content.icon, ink);
        }
        drawLine(painter, {labelLeft, box.y(), width - _iconWidth(), box.height()}, _content.label,
                 _look.label.in(ink));
    }

    ButtonLook _look;
    int _shadow;
    Content _content;
    Ticker _ticker{this};
};

// The size is fixed by iconButton, so new content needs a repaint but no new layout.
class IconButton final : public Pressable {
public:
    struct Content {
        Icon icon;
        QColor color;
        QColor fill;
        int badge = 0;
        bool dot = false;
        bool busy = false;
        bool enabled = true;
        bool selected = false;

        friend bool operator==(const Content&, const Content&) = default;
    };

    using Pressable::Pressable;

    void setContent(const Content& content) {
        if (content == _content) {
            return;
        }
        _content = content;
        setEnabled(content.enabled && !content.busy);
        setChecked(content.selected);
        // The badge is only painted, so its text is also given as the accessible description.
        setAccessibleDescription(badgeText(content.badge));
        _ticker.setRunning(content.busy);
        update();
    }

private:
    [[nodiscard]] QColor _ink() const {
        if (!isEnabled() && !_content.busy) {
            return color::kDisabledText;
        }
        if (_content.color.isValid()) {
            return _content.color;
        }
        // The Active group is named because a busy button is disabled, and the palette's current
        // group would then give the greyed colour.
        return _content.selected ? color::kAccentText : palette().color(QPalette::Active, QPalette::WindowText);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor ink = _ink();
        const bool round = _content.fill.isValid();
        const int radius = round ? width() : 8;
        if (round || _content.selected) {
            // A given fill wins over the selected ground. It fades while busy too, because busy
            // disables the widget, although _ink keeps its normal colour then.
            drawBox(painter, rect(), round ? withOpacity(_content.fill, isEnabled() ? 100 : 40) : color::kAccentSoft,
                    radius);
        }
        // The last argument is the ground beneath the states, as the fill is in Button. White ink
        // is taken as the sign of a dark ground.
        drawStates(painter, rect(), radius, ink == color::kWhite ? color::kBlack : color::kSurface);

        // Dividing before doubling keeps the size even. A button of 36 gets 9 * 2 = 18, one of 48
        // gets 24 - 4 = 20, and one of 24 gets 12, raised to 14.
        const int size = std::max(14, width() / 4 * 2 - (width() > 44 ? 4 : 0));
        const QRect box((width() - size) / 2, (height() - size) / 2, size, size);
        if (_content.busy) {
            drawSpinner(painter, box, ink);
        } else {
            drawIcon(painter, box, _content.icon, ink);
        }
        if (const QString count = badgeText(_content.badge); !count.isEmpty()) {
            // The pill is never narrower than it is high: a text 6 wide gives 14, a text 12 wide
            // gives 18. A badge with text also suppresses the dot.
            const int pillWidth = std::max(kBadgeHeight, kBadgeText.widthOf(count) + 6);
            const QRect pill(width() - pillWidth, 0, pillWidth, kBadgeHeight);
            drawBox(painter, pill, color::kWarning, kBadgeHeight);
            drawLine(painter, pill, count, kBadgeText, Qt::AlignHCenter);
        } else if (_content.dot) {
            // The dot overlaps the icon's top right corner: in a button of 36 the icon box runs
            // from 9 to 26, so the dot starts at x = 23, y = 6.
            drawBox(painter, QRect(box.right() - 3, box.top() - 3, 8, 8), color::kWarning, 4);
        }
    }

    Content _content;
    Ticker _ticker{this};
};

/// Hands the button its content once, or at every sync when any part of it is bound.
template <class Widget, class Read>
void bindContent(Widget* button, bool bound, Read read) {
    using Content = Value<typename Widget::Content>;
    // The caller's bound flag must cover every value that read uses. If the only bound value were
    // left out of it, the content would be read once here and never follow that value.
    bindValue(button, bound ? Content(std::move(read)) : Content(read()), &Widget::setContent);
}

ButtonLook lookOf(Size size, QColor ink) {
    switch (size) {
    case Size::Small:
        return {.label = {13, 500, ink}, .height = 28, .radius = 6, .padding = 12, .iconSize = 14};
    case Size::Large:
        return {.label = {15, 500, ink}, .height = 44, .radius = 10, .padding = 24, .iconSize = 18};
    case Size::Medium:
        // Medium falls through to the defaults of ButtonLook, so its height, radius, padding and
        // icon size are changed there, not here.
        break;
    }
    return {.label = type::kButton.in(ink)};
}

ButtonLook filledLook(const ButtonOptions& options) {
    const ToneColors colors = colorsOf(options.tone);
    ButtonLook look = lookOf(options.size, colors.onSolid);
    look.fill = colors.solid;
    look.disabledFill = color::kFill;
    // Medium goes from 16 to 20 at each side. Tonal buttons start from this look and so get the
    // same padding.
    look.padding += 4;
    return look;
}

QWidget* makeButton(const ButtonLook& look, Text label, Action onPress, const ButtonOptions& options, int shadow) {
    // Asked before onPress is moved into the button, as a moved-from function can no longer
    // answer. A button without an action stays disabled whatever its condition says.
    const bool hasAction = bool(onPress);
    ButtonLook sized = look;
    sized.height = options.height.value_or(look.height);
    auto* button = new Button(sized, std::move(onPress), shadow);
    button->setSizePolicy(options.wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    bindContent(button, anyBound(label, options.icon, options.busy, options.enabled), [label, options, hasAction] {
        return Button::Content{label(), options.icon(), options.iconAfterLabel, options.busy(),
                               hasAction && options.enabled()};
    });
    return button;
}

} // namespace

QWidget* customButton(const ButtonLook& look, Text label, Action onPress, const ButtonOptions& options) {
    return makeButton(look, std::move(label), std::move(onPress), options, 0);
}

QWidget* filledButton(Text label, Action onPress, const ButtonOptions& options) {
    return customButton(filledLook(options), std::move(label), std::move(onPress), options);
}

QWidget* tonalButton(Text label, Action onPress, const ButtonOptions& options) {
    const ToneColors colors = colorsOf(options.tone);
    ButtonLook look = filledLook(options);
    look.fill = colors.soft;
    look.label.color = options.tone == Tone::Neutral ? color::kText : colors.text;
    return customButton(look, std::move(label), std::move(onPress), options);
}

QWidget* outlinedButton(Text label, Action onPress, const ButtonOptions& options) {
    ButtonLook look = lookOf(options.size, colorsOf(options.tone).text);
    look.outline = color::kOutline;
    return customButton(look, std::move(label), std::move(onPress), options);
}

QWidget* textButton(Text label, Action onPress, const ButtonOptions& options) {
    ButtonLook look = lookOf(options.size, colorsOf(options.tone).text);
    look.padding -= 4;
    return customButton(look, std::move(label), std::move(onPress), options);
}

QWidget* link(Text label, Action onPress, const ButtonOptions& options) {
    ButtonLook look = lookOf(options.size, colorsOf(options.tone).text);
    look.height = look.label.lineHeight() + 4;
    look.radius = 4;
    look.padding = 2;
    return customButton(look, std::move(label), std::move(onPress), options);
}

QWidget* floatingButton(Text label, Action onPress, const ButtonOptions& options) {
    // Only the tone is taken over, so the caller's size has no effect on the look: it is Large, 44
    // high, and the radius becomes 22. The 12 passed below widens the widget for its shadow.
    ButtonLook look = filledLook({.tone = options.tone, .size = Size::Large});
    look.radius = look.height / 2;
    look.padding = 20;
    return makeButton(look, std::move(label), std::move(onPress), options, 12);
}

QWidget* iconButton(Value<Icon> icon, Text toolTip, Action onPress, const IconButtonOptions& options) {
    const bool hasAction = bool(onPress);
    auto* button = new IconButton({.onTap = std::move(onPress)});
    button->setFixedSize(options.size, options.size);
    // Must come before bindContent, whose setContent calls setChecked, and that cannot check a
    // button that is not checkable.
    button->setCheckable(options.selected.isGiven());
    const bool bound = anyBound(icon, options.color, options.fill, options.badge, options.dot, options.busy,
                                options.enabled, options.selected);
    bindContent(button, bound, [icon, options, hasAction] {
        return IconButton::Content{.icon = icon(),
                                   .color = options.color(),
                                   .fill = options.fill(),
                                   .badge = options.badge(),
                                   .dot = options.dot(),
                                   .busy = options.busy(),
                                   .enabled = hasAction && options.enabled(),
                                   .selected = options.selected()};
    });
    return named(toolTip, withToolTip(toolTip, button));
}

} // namespace quorvia::ui
