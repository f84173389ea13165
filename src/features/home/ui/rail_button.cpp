#include "features/home/ui/rail_button.h"

#include <QPainter>

namespace quorvia {
namespace {

constexpr QRect kPlate(10, 3, 68, 56);
constexpr QRect kIcon(33, 10, 22, 22);
constexpr QRect kLabel(10, 35, 68, 18);
constexpr QPoint kBadgeCorner(48, 4);
constexpr QRect kDot(52, 8, 8, 8);
constexpr int kPlateRadius = 10;

} // namespace

RailButton::RailButton(RailButtonOptions options) : Pressable({.onTap = options.onTap}), _options(std::move(options)) {
    setFixedSize(kSize);
    setAccessibleName(_options.label);
    setCheckable(_options.selected.isBound());
    ui::onSync(this, [this, shown = ui::Stamp()]() mutable {
        const ui::Stamp current(_options.selected(), _options.color(), _options.badge(), _options.dot());
        if (!std::exchange(shown, current).matches(current)) {
            setChecked(_options.selected());
            setAccessibleDescription(ui::badgeText(_options.badge()));
            update();
        }
    });
}

void RailButton::paintEvent(QPaintEvent*) {
    const bool selected = isChecked();
    const QColor ground = selected ? ui::color::kAccentSoft : ui::color::kSurface;
    const QColor natural = selected ? ui::color::kAccentText : ui::color::kSecondaryText;
    const QColor ink = _options.color.isGiven() ? _options.color() : natural;

    QPainter painter(this);
    ui::drawBox(painter, kPlate, ground, kPlateRadius);
    drawStates(painter, kPlate, kPlateRadius, ground);
    ui::drawIcon(painter, kIcon, selected ? _options.selectedIcon : _options.icon, ink);
    ui::drawLine(painter, kLabel, _options.label, ui::type::kCaption.in(ink), Qt::AlignHCenter);

    if (const QString count = ui::badgeText(_options.badge()); !count.isEmpty()) {
        ui::drawPill(painter, {kBadgeCorner, ui::pillSize(count)}, count, ui::color::kWarning);
    } else if (_options.dot()) {
        ui::drawBox(painter, kDot, ui::color::kWarning, kDot.width());
    }
}

} // namespace quorvia
