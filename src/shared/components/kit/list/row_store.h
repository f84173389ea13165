#pragma once

#include "shared/components/kit/list/list_row.h"

#include <QHash>

#include <memory>
#include <vector>

namespace quorvia::ui {

/// A list's rows with their cached layouts, and where each row begins. A row that was never laid out counts with
/// an estimated height.
class RowStore {
public:
    struct Entry {
        ListRow row;
        int height = 0;
        std::unique_ptr<RowLayout> layout;
        /// Differs for every layout ever made.
        quint64 serial = 0;
    };

    /// A row keeps the height of the one that had its key, and the layout too when their stamps match. Answers the
    /// rows replaced, for the caller to free when it suits.
    [[nodiscard]] std::vector<Entry> replace(ListRows rows, int estimate);

    [[nodiscard]] int count() const { return int(_entries.size()); }
    [[nodiscard]] const Entry& at(int index) const { return _entries[index]; }
    /// -1 for an unknown key.
    [[nodiscard]] int indexOf(const QString& key) const { return _indexByKey.value(key, -1); }

    [[nodiscard]] int totalHeight() const { return _totalHeight; }
    [[nodiscard]] int topOf(int index) const;
    /// The first row that reaches below `y`; `count()` when there is none.
    [[nodiscard]] int indexAt(int y) const;

    void setLayout(int index, std::unique_ptr<RowLayout> layout);
    void dropLayout(int index) { _entries[index].layout.reset(); }
    void dropAllLayouts();
    /// Keeps the cache small while the user scrolls far.
    void dropLayoutsFarFrom(int index);

private:
    std::vector<Entry> _entries;
    QHash<QString, int> _indexByKey;
    /// Worked out as far down as was asked for.
    mutable std::vector<int> _tops{0};
    int _totalHeight = 0;
    quint64 _lastSerial = 0;
    quint64 _serialAtLastSweep = 0;
};

} // namespace quorvia::ui
