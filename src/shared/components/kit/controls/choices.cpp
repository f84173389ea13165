/*
 * Shows one choice among several as segments, tabs or a drop-down, all working on the type-erased
 * Choice. Each sync asks it for fresh entries, whose chosen flags come from comparing the options
 * with the current value. A pick calls the entry's choose, and a later sync shows the value that
 * results. Segments and tabs keep their widgets and share one entry list that syncs replace, while
 * the drop-down keeps only its hint and shown text and asks for the entries again when it opens.
 */
#include "shared/components/kit/controls/choices.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/content/surfaces.h"
#include "shared/components/kit/controls/field_frame.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/layout/layers_layout.h"
#include "shared/components/kit/modal/menu.h"
#include "shared/components/kit/theme/app_theme.h"

#include <QPainter>

#include <memory>

namespace quorvia::ui {
namespace {

using detail::Choice;

enum class Shape { Segment, Tab };

class Segment final : public Pressable {
public:
    // Checkable from the start, so that the setChecked bound in segment() takes effect.
    Segment(Shape shape, Action onTap) : Pressable({.onTap = std::move(onTap)}), _shape(shape) { setCheckable(true); }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_shape == Shape::Tab) {
            // In a tab 40 high the states end at 36, clear of the line under the chosen one, which
            // begins at 37.
            drawStates(painter, rect().adjusted(0, 4, 0, -4), 8);
            if (isChecked()) {
                drawBox(painter, QRectF(width() / 2.0 - 12, height() - 3, 24, 3), color::kAccent, 2);
            }
            return;
        }
        if (isChecked()) {
            drawBox(painter, rect(), color::kSurface, 7, color::kDivider);
        }
        drawStates(painter, rect(), 7);
    }

    Shape _shape;
};

QWidget* segment(Shape shape, const Choice::Entry& entry, const Condition& chosen) {
    const auto ink = [chosen] { return chosen() ? color::kAccentText : color::kSecondaryText; };
    // A tap on the segment already chosen is dropped, so onChanged is not called again with the
    // same value.
    const auto chooseOther = [chosen, choose = entry.choose] {
        if (!chosen()) {
            choose();
        }
    };
    auto* segment = new Segment(shape, chooseOther);
    wrap(segment, row({entry.icon ? icon(entry.icon, 16, ink) : nullptr,
                       label(entry.label, [ink] { return type::kButton.in(ink()); }, {.lines = 1})},
                      {.gap = 6, .padding = {14, 0}, .justify = Align::Center}));
    segment->setFixedHeight(shape == Shape::Tab ? 40 : 30);
    bindValue(segment, chosen, &QAbstractButton::setChecked);
    segment->setEnabled(entry.enabled);
    return named(entry.label, segment);
}

/// The segments are built at the first sync, as the options may read state that is not there earlier.
QWidget* segments(Shape shape, const Choice& choice) {
    QWidget* bar = row({}, {.gap = 2});
    // Shared, because the condition of each segment outlives this call and must see the list that
    // later syncs put in its place.
    const auto entries = std::make_shared<std::vector<Choice::Entry>>();
    onSync(bar, [=] {
        // The exchange stores the new entries and returns the old ones, so segments are built when
        // the list was empty before. If the first sync finds no options and the second finds
        // three, the second builds three; the next one only refreshes the flags.
        const bool isFirst = std::exchange(*entries, choice.entries()).empty();
        for (std::size_t index = 0; isFirst && index < entries->size(); ++index) {
            // The list may have become shorter since the segment was built; its index is then out
            // of range and it counts as not chosen.
            const auto chosen = [entries, index] { return index < entries->size() && (*entries)[index].chosen; };
            QWidget* widget = segment(shape, (*entries)[index], chosen);
            // The cast relies on row() giving its widget an ItemLayout.
            static_cast<ItemLayout*>(bar->layout())->add({choice.wide ? expanded(widget) : widget});
        }
    });
    return enabledWhile(choice.enabled, bar);
}

class DropDown final : public Pressable {
public:
    explicit DropDown(const Choice& choice) : _choice(choice) {
        const int padding = AppTheme::light().inputField.padding.top();
        setFixedHeight(choice.dense ? kDenseFieldHeight : kFieldLineHeight + 2 * padding);
        setSizePolicy(choice.dense ? QSizePolicy::Maximum : QSizePolicy::Expanding, QSizePolicy::Fixed);
        setGestures({.onTap = [this] { _open(); }});
        onSync(this, [this] { _sync(); });
    }

    // A dense drop-down with a text 60 wide asks for 60 + 2 * 12 + 20 = 104; the height is the one
    // fixed in the constructor.
    QSize sizeHint() const override { return {type::kBody.widthOf(_shownText()) + 2 * _side() + kArrowRoom, height()}; }

private:
    static constexpr int kArrowRoom = 20;

    [[nodiscard]] int _side() const { return _choice.dense ? 12 : AppTheme::light().inputField.padding.left(); }
    // The accessible description doubles as the store for the chosen label. Empty means that
    // nothing is chosen, which paintEvent relies on too when it picks the faint colour.
    [[nodiscard]] QString _shownText() const {
        return accessibleDescription().isEmpty() ? _hint : accessibleDescription();
    }

    void _sync() {
        const auto entries = _choice.entries();
        const auto chosen = std::ranges::find_if(entries, &Choice::Entry::chosen);
        // Taken before the hint and the description change, as either can alter the shown text.
        // Only a real difference leads to a new layout and repaint.
        const QString before = _shownText();
        _hint = _choice.hint();
        setAccessibleDescription(chosen == entries.end() ? QString() : chosen->label());
        if (_shownText() != before) {
            updateGeometry();
            update();
        }
    }

    void _open() {
        MenuItems items;
        // Reading the entries anew lets the menu show the options, labels and check mark as they
        // are at the tap.
        for (const Choice::Entry& entry : _choice.entries()) {
            items.push_back({.text = entry.label(),
                             .icon = entry.icon,
                             .onChosen = entry.choose,
                             .enabled = entry.enabled,
                             .checked = entry.chosen});
        }
        showMenuUnder(this, std::move(items), {.minWidth = std::max(width(), MenuOptions().minWidth)});
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFieldFrame(painter, rect(), {_choice.dense, isEnabled(), underMouse(), showsFocus()});
        const QRect inner = rect().adjusted(_side(), 0, -_side(), 0);
        const bool faint = !isEnabled() || accessibleDescription().isEmpty();
        drawLine(painter, inner.adjusted(0, 0, -kArrowRoom, 0), _shownText(),
                 type::kBody.in(faint ? color::kHintText : color::kText));
        // The arrow fills the last 12 pixels of the inner box. The text stops 20 short of its end,
        // which leaves 8 between them.
        drawIcon(painter, {inner.right() - 11, 0, 12, height()}, "chevron-down"_icon, color::kSecondaryText);
    }

    Choice _choice;
    QString _hint;
};

} // namespace

QWidget* detail::segmented(const Choice& choice) {
    QWidget* track = surface(segments(Shape::Segment, choice), {.fill = color::kFill, .radius = 9, .padding = 3});
    track->setSizePolicy(choice.wide ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    return track;
}

QWidget* detail::tabs(const Choice& choice) {
    return segments(Shape::Tab, choice);
}

QWidget* detail::dropDown(const Choice& choice) {
    // Without a label the hint serves as the accessible name. A dense drop-down shows no label
    // above it, so there the name is the label's only use.
    QWidget* box = named(choice.label.isGiven() ? choice.label : choice.hint, new DropDown(choice));
    enabledWhile(choice.enabled, box);
    return choice.dense ? box : column({fieldLabel(choice.label), box}, {.gap = 6});
}

} // namespace quorvia::ui
