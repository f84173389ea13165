#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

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

/// Reads one of the program's own PNG pictures with Qt's built-in reader; null if it is no PNG. Left to choose a reader
/// itself, Qt would first offer the picture to every image plugin, and loading them all delays the first page.
[[nodiscard]] QImage readPng(QByteArrayView data);
[[nodiscard]] QImage readPngFile(const QString& path);

} // namespace quorvia::ui

namespace quorvia {

/// The build embeds the icons that are named with this literal, and fails on an unknown name.
consteval ui::Icon operator""_icon(const char* name, std::size_t size) {
    return {std::string_view(name, size)};
}

} // namespace quorvia
