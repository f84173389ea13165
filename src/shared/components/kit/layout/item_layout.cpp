#include "shared/components/kit/layout/item_layout.h"

#include "shared/components/kit/binding/bind.h"

#include <algorithm>
#include <utility>

namespace quorvia::ui {

int offsetFor(Align align, int room, int size) {
    const int free = std::max(0, room - size);
    if (align == Align::Center) {
        return free / 2;
    }
    return align == Align::End ? free : 0;
}

int ItemLayout::Entry::heightAt(int width) const {
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

bool ItemLayout::Entry::takesRoom() const {
    if (item->isEmpty()) {
        return false;
    }
    return flex > 0 || !widget()->layout() || !item->sizeHint().isNull() || item->expandingDirections();
}

ItemLayout::ItemLayout(QWidget* owner, Insets padding) : QLayout(owner) {
    setContentsMargins(padding);
    setSizeConstraint(SetNoConstraint);
}

ItemLayout::Entry& ItemLayout::add(QWidget* widget) {
    addWidget(widget);
    // Qt would show it a turn later, which is a frame too late.
    if (parentWidget()->isVisible() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        widget->show();
    }
    return _entries.back();
}

void ItemLayout::add(const Items& items) {
    std::optional<int> gap;
    for (const Item& item : items) {
        if (item.widget) {
            Entry& entry = add(item.widget);
            entry.flex = item.flex;
            entry.align = item.align;
            entry.gapBefore = std::exchange(gap, std::nullopt);
        } else if (item.gap) {
            gap = item.gap;
        }
    }
    if (gap) {
        auto* end = new QWidget;
        end->setFixedSize(0, 0);
        add(end).gapBefore = gap;
    }
}

void ItemLayout::setWidgets(std::vector<QWidget*> widgets) {
    std::erase(widgets, nullptr);
    if (std::ranges::equal(_entries, widgets, {}, &Entry::widget)) {
        return;
    }
    std::vector<Entry> old = std::exchange(_entries, {});
    for (QWidget* widget : widgets) {
        const auto kept = std::ranges::find_if(old, [widget](const Entry& entry) { return entry.widget() == widget; });
        if (kept == old.end()) {
            add(widget);
        } else {
            _entries.push_back(std::move(*kept));
            old.erase(kept);
            // The order of children is the order of Tab.
            widget->raise();
        }
    }
    for (const Entry& entry : old) {
        retire(entry.widget());
    }
    invalidate();
}

std::vector<const ItemLayout::Entry*> ItemLayout::present() const {
    Entries entries;
    for (const Entry& entry : _entries) {
        if (entry.takesRoom()) {
            entries.push_back(&entry);
        }
    }
    return entries;
}

void ItemLayout::addItem(QLayoutItem* item) {
    _entries.push_back({std::unique_ptr<QLayoutItem>(item)});
    invalidate();
}

QLayoutItem* ItemLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? _entries[index].item.get() : nullptr;
}

QLayoutItem* ItemLayout::takeAt(int index) {
    if (!itemAt(index)) {
        return nullptr;
    }
    QLayoutItem* item = _entries[index].item.release();
    _entries.erase(_entries.begin() + index);
    return item;
}

void ItemLayout::invalidate() {
    _growth.reset();
    QLayout::invalidate();
    // Qt tells one more ancestor with each turn of the event loop, and paints the steps in between.
    if (QWidget* owner = parentWidget()) {
        owner->updateGeometry();
    }
}

int ItemLayout::smallestWidth(const Entries& entries) const {
    int width = 0;
    for (const Entry* entry : entries) {
        width = std::max(width, entry->item->minimumSize().width());
    }
    return width;
}

QSize ItemLayout::sizeHint() const {
    const Entries entries = present();
    if (entries.empty()) {
        return {0, 0};
    }
    const int width = std::clamp(QSize(naturalWidth(entries), 0).grownBy(contentsMargins()).width(),
                                 parentWidget()->minimumWidth(), parentWidget()->maximumWidth());
    return {width, heightForWidth(width)};
}

QSize ItemLayout::minimumSize() const {
    const Entries entries = present();
    return {entries.empty() ? 0 : QSize(smallestWidth(entries), 0).grownBy(contentsMargins()).width(), 0};
}

int ItemLayout::heightForWidth(int width) const {
    const Entries entries = present();
    const QMargins padding = contentsMargins();
    const int inner = std::max(0, width - padding.left() - padding.right());
    return entries.empty() ? 0 : heightAt(entries, inner) + padding.top() + padding.bottom();
}

Qt::Orientations ItemLayout::expandingDirections() const {
    if (!_growth) {
        const Entries entries = present();
        _growth = entries.empty() ? Qt::Orientations() : growth(entries);
    }
    return *_growth;
}

void ItemLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (const Entry& entry : _entries) {
        // An empty container must not take the clicks of what lies under it.
        if (!entry.item->isEmpty() && !entry.takesRoom()) {
            entry.widget()->resize(0, 0);
        }
    }
    if (const Entries entries = present(); !entries.empty()) {
        place(entries, rect.marginsRemoved(contentsMargins()));
    }
}

} // namespace quorvia::ui
