#include "shared/components/kit/layout/layers_layout.h"

#include <algorithm>

namespace quorvia::ui {
namespace {

Align alignAlong(Qt::Alignment alignment, Qt::Alignment middle, Qt::Alignment end) {
    if (alignment & middle) {
        return Align::Center;
    }
    return alignment & end ? Align::End : Align::Start;
}

} // namespace

LayersLayout::LayersLayout(QWidget* owner, Insets padding, Mode mode) : ItemLayout(owner, padding), _mode(mode) {}

void LayersLayout::addLayer(const Layer& layer) {
    if (layer.widget) {
        add(layer.widget).layer = layer;
    }
}

int LayersLayout::naturalWidth(const Entries& entries) const {
    const Entry& first = *entries.front();
    return _mode == Mode::Free ? 0 : first.item->sizeHint().grownBy(first.layer.margin).width();
}

int LayersLayout::smallestWidth(const Entries& entries) const {
    const Entry& first = *entries.front();
    return _mode == Mode::Free ? 0 : first.item->minimumSize().grownBy(first.layer.margin).width();
}

int LayersLayout::heightAt(const Entries& entries, int width) const {
    if (_mode == Mode::Free) {
        return 0;
    }
    const Entry& first = *entries.front();
    const Insets& margin = first.layer.margin;
    return first.heightAt(_widthOf(first, width - margin.left() - margin.right())) + margin.top() + margin.bottom();
}

Qt::Orientations LayersLayout::growth(const Entries& entries) const {
    return entries.front()->item->expandingDirections();
}

QSize LayersLayout::_largest(const Entry& entry) const {
    return _mode == Mode::Stretch ? entry.widget()->maximumSize() : entry.item->maximumSize();
}

int LayersLayout::_widthOf(const Entry& entry, int room) const {
    const Qt::Alignment alignment = entry.layer.alignment;
    const bool grows = entry.item->expandingDirections().testFlag(Qt::Horizontal);
    const bool natural = alignment & (Qt::AlignLeft | Qt::AlignRight) || (alignment & Qt::AlignHCenter && !grows);
    return std::clamp(room, 0, natural ? entry.item->sizeHint().width() : _largest(entry).width());
}

void LayersLayout::place(const Entries& entries, const QRect& area) {
    for (const Entry* entry : entries) {
        const QRect room = area.marginsRemoved(entry->layer.margin);
        const Qt::Alignment alignment = entry->layer.alignment;
        const bool fillsHeight = !(alignment & Qt::AlignVertical_Mask);
        const int width = _widthOf(*entry, room.width());
        const int height =
            std::clamp(room.height(), 0, fillsHeight ? _largest(*entry).height() : entry->heightAt(width));
        const Align across = alignAlong(alignment, Qt::AlignHCenter | Qt::AlignJustify, Qt::AlignRight);
        const Align down = alignAlong(alignment, Qt::AlignVCenter, Qt::AlignBottom);
        entry->widget()->setGeometry(room.x() + offsetFor(across, room.width(), width),
                                     room.y() + offsetFor(down, room.height(), height), width, height);
    }
}

} // namespace quorvia::ui
