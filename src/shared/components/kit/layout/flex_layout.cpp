#include "shared/components/kit/layout/flex_layout.h"

#include <algorithm>
#include <numeric>
#include <ranges>

namespace quorvia::ui {
namespace {

int sum(const std::vector<int>& sizes) {
    return std::reduce(sizes.begin(), sizes.end());
}

} // namespace

FlexLayout::FlexLayout(QWidget* owner, Qt::Orientation direction, const BoxOptions& options, int defaultGap)
    : ItemLayout(owner, options.padding),
      _direction(direction),
      _options(options),
      _gap(options.gap.value_or(defaultGap)) {}

int FlexLayout::flexOf(const Entry& entry) const {
    if (entry.flex > 0) {
        return entry.flex;
    }
    // A widget of a fixed length has no use for more room, whatever grows inside it.
    const QWidget* widget = entry.widget();
    const bool fixed = widget && (_direction == Qt::Horizontal ? widget->minimumWidth() == widget->maximumWidth()
                                                               : widget->minimumHeight() == widget->maximumHeight());
    return int(!fixed && entry.item->expandingDirections().testFlag(_direction));
}

int FlexLayout::gapBefore(const Entries& entries, std::size_t index) const {
    return entries[index]->gapBefore.value_or(index == 0 ? 0 : _gap);
}

int FlexLayout::allGaps(const Entries& entries) const {
    int total = 0;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        total += gapBefore(entries, index);
    }
    return total;
}

std::vector<int> FlexLayout::shares(const Entries& entries, int room) const {
    std::vector<int> result;
    for (const Entry* entry : entries) {
        result.push_back(flexOf(*entry));
    }
    int flexLeft = sum(result);
    room = std::max(room, 0);
    for (int& share : result) {
        if (const int flex = share; flex > 0) {
            share = room * flex / flexLeft;
            room -= share;
            flexLeft -= flex;
        }
    }
    return result;
}

Qt::Orientations FlexLayout::growth(const Entries& entries) const {
    Qt::Orientations directions;
    for (const Entry* entry : entries) {
        directions |= entry->item->expandingDirections();
        if (entry->flex > 0) {
            directions |= _direction;
        }
    }
    return directions;
}

ColumnLayout::ColumnLayout(QWidget* owner, const BoxOptions& options)
    : FlexLayout(owner, Qt::Vertical, options, options.dividerIndent ? 1 : 12) {}

Align ColumnLayout::_alignOf(const Entry& entry) const {
    return entry.align.value_or(options().align.value_or(Align::Fill));
}

int ColumnLayout::_widthOf(const Entry& entry, int room) const {
    if (entry.align == Align::Fill) {
        return std::min(room, entry.widget()->maximumWidth());
    }
    const bool fills = _alignOf(entry) == Align::Fill || entry.item->expandingDirections().testFlag(Qt::Horizontal);
    return std::min(room, (fills ? entry.item->maximumSize() : entry.item->sizeHint()).width());
}

int ColumnLayout::naturalWidth(const Entries& entries) const {
    int width = 0;
    for (const Entry* entry : entries) {
        width = std::max(width, entry->item->sizeHint().width());
    }
    return width;
}

int ColumnLayout::heightAt(const Entries& entries, int width) const {
    int height = allGaps(entries);
    for (const Entry* entry : entries) {
        height += entry->heightAt(_widthOf(*entry, width));
    }
    return height;
}

std::vector<int> ColumnLayout::_heights(const Entries& entries, QSize room) const {
    std::vector<int> heights;
    int left = room.height() - allGaps(entries);
    int flexNeed = 0;
    for (const Entry* entry : entries) {
        heights.push_back(entry->heightAt(_widthOf(*entry, room.width())));
        if (flexOf(*entry) > 0) {
            flexNeed += heights.back();
        } else {
            left -= heights.back();
        }
    }
    // Plain shares, unless they would cut an entry short although there is room for all.
    const std::vector<int> plain = shares(entries, left);
    const bool cuts = std::ranges::any_of(std::views::iota(0, int(entries.size())), [&](int index) {
        return flexOf(*entries[index]) > 0 && plain[index] < heights[index];
    });
    const std::vector<int> surplus = shares(entries, left - flexNeed);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (flexOf(*entries[index]) > 0) {
            heights[index] = cuts && left >= flexNeed ? heights[index] + surplus[index] : plain[index];
        }
    }
    return heights;
}

void ColumnLayout::place(const Entries& entries, const QRect& area) {
    const std::vector<int> heights = _heights(entries, area.size());
    int y = area.y() + offsetFor(options().justify, area.height(), sum(heights) + allGaps(entries));
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = *entries[index];
        const int width = _widthOf(entry, area.width());
        y += gapBefore(entries, index);
        entry.widget()->setGeometry(area.x() + offsetFor(_alignOf(entry), area.width(), width), y, width,
                                    heights[index]);
        y += heights[index];
    }
    if (options().dividerIndent) {
        parentWidget()->update();
    }
}

RowBoxLayout::RowBoxLayout(QWidget* owner, const BoxOptions& options) : FlexLayout(owner, Qt::Horizontal, options, 8) {}

int RowBoxLayout::naturalWidth(const Entries& entries) const {
    int fixed = allGaps(entries);
    int allFlex = 0;
    int perFlex = 0;
    for (const Entry* entry : entries) {
        const int width = entry->item->sizeHint().width();
        if (const int flex = flexOf(*entry); flex > 0) {
            allFlex += flex;
            perFlex = std::max(perFlex, (width + flex - 1) / flex);
        } else {
            fixed += width;
        }
    }
    return fixed + allFlex * perFlex;
}

int RowBoxLayout::smallestWidth(const Entries& entries) const {
    int width = allGaps(entries);
    for (const Entry* entry : entries) {
        width += entry->item->minimumSize().width();
    }
    return width;
}

std::vector<int> RowBoxLayout::_widths(const Entries& entries, int room) const {
    room = std::max(0, room - allGaps(entries));
    // When the row is too narrow, the widest entries give way first.
    const auto cappedAt = [&](int cap) {
        std::vector<int> widths;
        for (const Entry* entry : entries) {
            const int natural = entry->item->sizeHint().width();
            const int claim = flexOf(*entry) > 0 ? std::min(natural, room / 3) : natural;
            widths.push_back(std::max(entry->item->minimumSize().width(), std::min(claim, cap)));
        }
        return widths;
    };
    std::vector<int> widths = cappedAt(room);
    if (sum(widths) > room) {
        const auto caps = std::views::iota(0, room + 1);
        const auto fits = [&](int cap) { return sum(cappedAt(cap)) <= room; };
        widths = cappedAt(int(std::ranges::partition_point(caps, fits) - caps.begin()) - 1);
    }

    int left = room;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        left -= flexOf(*entries[index]) > 0 ? 0 : widths[index];
    }
    const std::vector<int> parts = shares(entries, left);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (flexOf(*entries[index]) > 0) {
            widths[index] = parts[index];
        }
    }
    return widths;
}

int RowBoxLayout::heightAt(const Entries& entries, int width) const {
    const std::vector<int> widths = _widths(entries, width);
    int height = 0;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        height = std::max(height, entries[index]->heightAt(widths[index]));
    }
    return height;
}

void RowBoxLayout::place(const Entries& entries, const QRect& area) {
    const std::vector<int> widths = _widths(entries, area.width());
    int x = area.x() + offsetFor(options().justify, area.width(), sum(widths) + allGaps(entries));
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = *entries[index];
        const Align align = entry.align.value_or(options().align.value_or(Align::Center));
        const bool fills = align == Align::Fill || entry.item->expandingDirections().testFlag(Qt::Vertical) ||
                           entry.widget()->sizePolicy().verticalPolicy() == QSizePolicy::Ignored;
        const int height = fills ? area.height() : std::min(area.height(), entry.heightAt(widths[index]));
        x += gapBefore(entries, index);
        entry.widget()->setGeometry(x, area.y() + offsetFor(align, area.height(), height), widths[index], height);
        x += widths[index];
    }
}

} // namespace quorvia::ui
