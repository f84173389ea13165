/*
 * Builds list rows as pressable widgets. The public tile builders all end in makeTile, which lays
 * out the leading picture, the words, the value and the trailing part in one row and then binds
 * the checked and selected states. The switch and check variants first rewrite the options: they
 * place a passive control in the row and replace onTap. A tap there changes no state itself; it
 * reports the wanted value, and the tile follows once the condition does.
 */
#include "shared/components/kit/content/tiles.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/layout/layers_layout.h"

#include <QPainter>

namespace quorvia::ui {
namespace {

class Tile final : public Pressable {
public:
    using Pressable::Pressable;

    // std::exchange stores the new value and hands back the old one, so a sync that repeats the
    // same value costs no repaint.
    void setSelected(bool selected) {
        if (std::exchange(_selected, selected) != selected) {
            update();
        }
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_selected) {
            drawBox(painter, rect(), color::kAccentSoft, 8);
        }
        drawStates(painter, rect(), 8);
    }

    bool _selected = false;
};

Tile* makeTile(const TileOptions& options, const std::optional<Condition>& checked) {
    const std::optional<QColor> tint = options.tone ? std::optional(colorsOf(*options.tone).text) : std::nullopt;
    QWidget* leading = options.leading;
    if (!leading && options.icon.isGiven()) {
        leading = icon(options.icon, 18, tint.value_or(color::kIcon));
    }
    QWidget* words =
        column({label(options.title, type::kBody.in(tint.value_or(color::kText)), {.lines = 2}),
                options.subtitle.isGiven() ? label(options.subtitle, type::kCaption, {.lines = options.subtitleLines})
                                           : nullptr},
               {.gap = 2});
    QWidget* value = options.value.isGiven()
                         ? label(options.value, type::kBody.in(color::kSecondaryText), {1, Qt::AlignRight})
                         : nullptr;
    const bool chevron = options.chevron.value_or(options.onTap && !options.trailing);

    auto* tile = new Tile({.onTap = options.onTap, .onMenu = options.onMenu});
    wrap(tile, row({leading, expanded(words), value, options.trailing,
                    chevron ? icon("chevron-right"_icon, 12, color::kHintText) : nullptr},
                   {.gap = 12, .padding = {12, options.subtitle.isGiven() ? 9 : 6}}));
    tile->setMinimumHeight(48);
    // This must come before the bindings, because QAbstractButton ignores setChecked(true) while
    // it is not checkable.
    tile->setCheckable(checked || options.selected.isGiven());
    // A plain tile has no checked condition and reports its selection as checked. In a toggle tile
    // the two stay apart: checked follows the control, selected only the ground.
    bindValue(tile, checked.value_or(options.selected), &QAbstractButton::setChecked);
    bindValue(tile, options.selected, &Tile::setSelected);
    return named(options.title, enabledWhile(options.enabled, tile));
}

/// The tile takes the clicks and the focus; the control in it only shows the state.
QWidget* passive(QWidget* control) {
    control->setAttribute(Qt::WA_TransparentForMouseEvents);
    return control;
}

QWidget* toggleTile(TileOptions options, const Condition& on, BoolAction onChanged) {
    // A check tile may have nothing trailing, and with onTap set makeTile would then add a chevron
    // by default.
    options.chevron = false;
    // The condition is read at the tap, not when the tile is built: if it is true by then,
    // onChanged gets false.
    options.onTap = [on, onChanged = std::move(onChanged)] { onChanged(!on()); };
    return makeTile(options, on);
}

} // namespace

QWidget* tile(const TileOptions& options) {
    return makeTile(options, std::nullopt);
}

QWidget* switchTile(TileOptions options, Condition on, BoolAction onChanged) {
    options.trailing = row({options.trailing, passive(toggle({}, on, {}))});
    return toggleTile(std::move(options), on, std::move(onChanged));
}

QWidget* checkTile(TileOptions options, Condition checked, BoolAction onChanged) {
    const auto tick = [checked](QPainter& painter, const QRect& box) { drawCheckBox(painter, box, checked()); };
    // The icon has to move into the leading row, because makeTile ignores options.icon once there
    // is a leading widget.
    QWidget* picture = !options.leading && options.icon.isGiven() ? icon(options.icon, 18) : options.leading;
    options.leading = row({passive(painted({18, 18}, tick)), picture}, {.gap = 12});
    return toggleTile(std::move(options), checked, std::move(onChanged));
}

// The fixed 88 pixels and the gap of 12 start each value at x = 100, so rows stacked in a page
// line up.
QWidget* detailRow(Text name, Text value) {
    return row({sized({.width = 88}, label(std::move(name), type::kBody.in(color::kSecondaryText))),
                expanded(label(std::move(value)))},
               {.gap = 12, .align = Align::Start});
}

} // namespace quorvia::ui
