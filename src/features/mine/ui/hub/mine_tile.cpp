/*
 * Builds the common row of the profile tab, whose leading icon can carry a dot.
 */
#include "features/mine/ui/hub/mine_tile.h"

namespace quorvia {

QWidget* markedIcon(ui::Icon icon, ui::Condition attention, ui::Value<QColor> color, QColor dotColor) {
    QWidget* dot = ui::named(kAttentionName.toString(), ui::dot(dotColor));
    // The padding leaves a margin of 4 around the icon, so the dot sits at the outer corner
    // instead of covering the drawing.
    return ui::layers({{ui::padded(4, ui::icon(icon, 20, std::move(color)))},
                       {ui::shownWhile(std::move(attention), dot), Qt::AlignTop | Qt::AlignRight}});
}

QWidget* mineTile(const MineTileOptions& options) {
    return ui::tile({.leading = markedIcon(options.icon, options.attention),
                     .title = options.title,
                     .subtitle = options.subtitle,
                     .onTap = options.onTap});
}

} // namespace quorvia
