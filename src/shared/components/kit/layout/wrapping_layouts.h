/*
 * Lays entries out in lines: the base class measures and places them, while a subclass decides
 * through linesAt() which entries share a line and how wide each cell is. Measuring and placing
 * call it separately, so it must give the same lines for the same entries and width.
 */
#pragma once

#include "shared/components/kit/layout/item_layout.h"

namespace quorvia::ui {

/// Breaks its entries into lines.
class WrappingLayout : public ItemLayout {
protected:
    struct Cell {
        const Entry* entry;
        int width;
    };
    using Line = std::vector<Cell>;

    WrappingLayout(QWidget* owner, const BoxOptions& options);

    // Cell widths leave out the gaps, which the base class adds between cells and lines.
    [[nodiscard]] virtual std::vector<Line> linesAt(const Entries& entries, int width) const = 0;
    [[nodiscard]] int gap() const { return _options.gap.value_or(8); }

private:
    int heightAt(const Entries& entries, int width) const override;
    void place(const Entries& entries, const QRect& area) override;

    [[nodiscard]] static int _heightOf(const Line& line);

    BoxOptions _options;
};

class FlowLayout final : public WrappingLayout {
public:
    FlowLayout(QWidget* owner, const BoxOptions& options) : WrappingLayout(owner, options) {}

private:
    int naturalWidth(const Entries& entries) const override;
    std::vector<Line> linesAt(const Entries& entries, int width) const override;
};

class CellGridLayout final : public WrappingLayout {
public:
    CellGridLayout(QWidget* owner, const GridOptions& options);

private:
    int naturalWidth(const Entries& entries) const override;
    std::vector<Line> linesAt(const Entries& entries, int width) const override;

    GridOptions _grid;
};

} // namespace quorvia::ui
