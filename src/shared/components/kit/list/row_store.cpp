#include "shared/components/kit/list/row_store.h"

#include <algorithm>
#include <cstdlib>

namespace quorvia::ui {
namespace {

constexpr int kCachedRows = 300;

} // namespace

std::vector<RowStore::Entry> RowStore::replace(ListRows rows, int estimate) {
    const bool sameKeys =
        std::ranges::equal(rows, _entries, {}, &ListRow::key, [](const Entry& entry) { return entry.row.key; });
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    _totalHeight = 0;
    for (ListRow& row : rows) {
        const int oldIndex = sameKeys ? int(entries.size()) : indexOf(row.key);
        Entry& entry = entries.emplace_back(std::move(row), estimate);
        if (oldIndex >= 0) {
            Entry& old = _entries[oldIndex];
            entry.height = old.height;
            if (old.layout && entry.row.stamp.matches(old.row.stamp)) {
                entry.layout = std::move(old.layout);
                entry.serial = old.serial;
            }
        }
        _totalHeight += entry.height;
    }
    std::swap(_entries, entries);
    _tops.resize(1);
    if (!sameKeys) {
        _indexByKey.clear();
        _indexByKey.reserve(count());
        for (int index = count() - 1; index >= 0; --index) {
            _indexByKey.insert(_entries[index].row.key, index);
        }
    }
    return entries;
}

int RowStore::topOf(int index) const {
    while (int(_tops.size()) <= index) {
        _tops.push_back(_tops.back() + _entries[_tops.size() - 1].height);
    }
    return _tops[index];
}

int RowStore::indexAt(int y) const {
    for (int next = int(_tops.size()); next <= count() && _tops.back() <= y; ++next) {
        std::ignore = topOf(next);
    }
    return std::max(0, int(std::ranges::upper_bound(_tops, y) - _tops.begin()) - 1);
}

void RowStore::setLayout(int index, std::unique_ptr<RowLayout> layout) {
    Entry& entry = _entries[index];
    if (const int growth = layout->height() - entry.height; growth != 0) {
        entry.height += growth;
        _totalHeight += growth;
        _tops.resize(std::min<std::size_t>(_tops.size(), index + 1));
    }
    entry.layout = std::move(layout);
    entry.serial = ++_lastSerial;
}

void RowStore::dropAllLayouts() {
    for (Entry& entry : _entries) {
        entry.layout.reset();
    }
}

void RowStore::dropLayoutsFarFrom(int index) {
    if (_lastSerial - _serialAtLastSweep < kCachedRows) {
        return;
    }
    _serialAtLastSweep = _lastSerial;
    for (int other = 0; other < count(); ++other) {
        if (std::abs(other - index) > kCachedRows) {
            dropLayout(other);
        }
    }
}

} // namespace quorvia::ui
