#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>

#include <cstddef>
#include <string_view>

class QPainter;

namespace quorvia::ui {

/// An icon of the bootstrap-icons package, written `"search"_icon`. The default is no icon.
struct Icon {
    std::string_view name;

    explicit constexpr operator bool() const { return !name.empty(); }
    friend constexpr bool operator==(Icon, Icon) = default;
};

/// The tinted icon, `size` logical pixels square. Cached.
[[nodiscard]] QPixmap iconPixmap(Icon icon, int size, QColor color, qreal pixelRatio);

/// Draws the icon as large as fits, in the middle of the box.
void drawIcon(QPainter& painter, const QRect& box, Icon icon, QColor color);

} // namespace quorvia::ui

namespace quorvia {

/// The build embeds the icons that are named with this literal, and fails on an unknown name.
consteval ui::Icon operator""_icon(const char* name, std::size_t size) {
    return {std::string_view(name, size)};
}

} // namespace quorvia
