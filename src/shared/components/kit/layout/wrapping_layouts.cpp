/*
 * Measures and places entries line by line. heightAt() and place() both get their lines from
 * linesAt(), which a flow fills by preferred widths and a grid by equal columns, so the height
 * asked for matches the placing at the same width.
 */
#include "shared/components/kit/layout/wrapping_layouts.h"

#include <algorithm>

namespace quorvia::ui {

WrappingLayout::WrappingLayout(QWidget* owner, const BoxOptions& options)
    : ItemLayout(owner, options.padding), _options(options) {}

int WrappingLayout::_heightOf(const Line& line) {
    int height = 0;
    for (const Cell& cell : line) {
        height = std::max(height, cell.entry->heightAt(cell.width));
    }
    return height;
}

int WrappingLayout::heightAt(const Entries& entries, int width) const {
    // Starts one gap short because each line adds one: three lines of 20 with a gap of 8 make 76.
    int height = -gap();
    for (const Line& line : linesAt(entries, width)) {
        height += _heightOf(line) + gap();
    }
    return height;
}

void WrappingLayout::place(const Entries& entries, const QRect& area) {
    const Align align = _options.align.value_or(Align::Center);
    int y = area.y();
    for (const Line& line : linesAt(entries, area.width())) {
        const int lineHeight = _heightOf(line);
        int lineWidth = -gap();
        for (const Cell& cell : line) {
            lineWidth += cell.width + gap();
        }
        int x = area.x() + offsetFor(_options.justify, area.width(), lineWidth);
        for (const Cell& cell : line) {
            QWidget* widget = cell.entry->widget();
            const int width = std::min(cell.width, widget->maximumWidth());
            // Measured at the cell's width, as in _heightOf(), so it never exceeds the line's
            // height.
            const int height = align == Align::Fill ? lineHeight : cell.entry->heightAt(cell.width);
            widget->setGeometry(x + (cell.width - width) / 2, y + offsetFor(align, lineHeight, height), width, height);
            // Moves on by the cell's width even if the widget is narrower, so a widget's maximum
            // does not shift its neighbours.
            x += cell.width + gap();
        }
        y += lineHeight + gap();
    }
}

int FlowLayout::naturalWidth(const Entries& entries) const {
    int width = -gap();
    for (const Entry* entry : entries) {
        width += entry->item->sizeHint().width() + gap();
    }
    return width;
}

std::vector<WrappingLayout::Line> FlowLayout::linesAt(const Entries& entries, int width) const {
    std::vector<Line> lines;
    int x = 0;
    for (const Entry* entry : entries) {
        // An entry wider than the area is cut to it and gets a line of its own.
        const int cellWidth = std::min(width, entry->item->sizeHint().width());
        // `x` already includes the gap: at width 200 and gap 8, entries of 90 and 90 leave it at
        // 196, so one of 50 starts a new line.
        if (lines.empty() || x + cellWidth > width) {
            lines.emplace_back();
            x = 0;
        }
        lines.back().push_back({entry, cellWidth});
        x += cellWidth + gap();
    }
    return lines;
}

CellGridLayout::CellGridLayout(QWidget* owner, const GridOptions& options)
    : WrappingLayout(owner, {.gap = options.gap, .align = Align::Fill}), _grid(options) {}

int CellGridLayout::naturalWidth(const Entries& entries) const {
    int cell = _grid.columns > 0 ? 0 : _grid.minCellWidth;
    for (const Entry* entry : entries) {
        cell = std::max(cell, entry->item->sizeHint().width());
    }
    return (_grid.columns > 0 ? _grid.columns : int(entries.size())) * (cell + gap()) - gap();
}

std::vector<WrappingLayout::Line> CellGridLayout::linesAt(const Entries& entries, int width) const {
    const int span = width + gap();
    // At least one column remains however narrow the area is, and the inner bound prevents a
    // division by zero.
    const int columns = _grid.columns > 0 ? _grid.columns : std::max(1, span / std::max(1, _grid.minCellWidth + gap()));
    std::vector<Line> lines;
    for (int index = 0; index < int(entries.size()); ++index) {
        const int place = index % columns;
        if (place == 0) {
            lines.emplace_back();
        }
        // Taking differences of rounded edges spreads the spare pixels: width 320, gap 8 and three
        // columns give 101, 101 and 102, which fill the area exactly with the two gaps.
        lines.back().push_back({entries[index], span * (place + 1) / columns - span * place / columns - gap()});
    }
    return lines;
}

} // namespace quorvia::ui
