#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>
#include <vector>

namespace quorvia::ui {

/// `16` all round, `{16, 8}` horizontally and vertically, or `{left, top, right, bottom}`.
struct Insets : QMargins {
    constexpr Insets(int all = 0) : QMargins(all, all, all, all) {}
    constexpr Insets(int horizontal, int vertical) : QMargins(horizontal, vertical, horizontal, vertical) {}
    constexpr Insets(int left, int top, int right, int bottom) : QMargins(left, top, right, bottom) {}
};

enum class Align { Fill, Start, Center, End };

/// One entry of a row or a column. A null widget is left out, so `condition ? widget : nullptr` works.
struct Item {
    Item(QWidget* content = nullptr) : widget(content) {}

    QWidget* widget;
    int flex = 0;
    std::optional<int> gap;
    std::optional<Align> align;
};
using Items = std::vector<Item>;

/// Takes a share of the room that is left. Lists and scroll areas, and fields in a row, do so by themselves.
[[nodiscard]] Item expanded(QWidget* widget, int flex = 1);
/// Empty room that pushes its neighbours apart.
[[nodiscard]] Item spacer();
/// The distance between its two neighbours, in place of the box's own.
[[nodiscard]] Item gap(int pixels);
/// Places one widget across the box's direction.
[[nodiscard]] Item aligned(Align align, QWidget* widget);

struct BoxOptions {
    /// 12 in a column, 8 in a row.
    std::optional<int> gap;
    Insets padding;
    /// Across the direction: a column fills its width (buttons, icons and tags keep theirs), a row centres.
    std::optional<Align> align;
    /// Along the direction, when nothing expands.
    Align justify = Align::Start;
    /// Draws a hairline between neighbours, this far from the left edge. For columns.
    std::optional<int> dividerIndent;
};

QWidget* column(const Items& items, const BoxOptions& options = {});
QWidget* row(const Items& items, const BoxOptions& options = {});
/// Left to right, wrapping onto further lines.
QWidget* flow(const Items& items, const BoxOptions& options = {});

struct GridOptions {
    /// With 0, as many columns as fit at `minCellWidth`.
    int columns = 0;
    int minCellWidth = 96;
    int gap = 8;
};

/// Cells of equal width.
QWidget* grid(const Items& items, const GridOptions& options = {});

QWidget* padded(Insets padding, QWidget* child);
/// In the middle of all the room there is.
QWidget* centered(QWidget* child);

inline constexpr int kFormWidth = 640;

/// As wide as there is room, up to `maxWidth`, and centred beyond that.
QWidget* widthCap(QWidget* child, int maxWidth = kFormWidth);

struct Extent {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
};

QWidget* sized(const Extent& extent, QWidget* child);

struct Layer {
    QWidget* widget = nullptr;
    /// A direction that is not named is filled.
    Qt::Alignment alignment;
    Insets margin;
};

/// Widgets over one another, the first at the bottom. The first decides the size.
QWidget* layers(const std::vector<Layer>& layers);

/// A hairline across a column.
QWidget* divider(int indent = 0);
/// A hairline down a row.
QWidget* verticalDivider();

} // namespace quorvia::ui
