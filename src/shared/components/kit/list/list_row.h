#pragma once

#include "shared/components/kit/list/row_layout.h"

#include <any>
#include <tuple>
#include <vector>

namespace quorvia::ui {

/// Everything a row's look depends on, as one comparable value: `Stamp(chat, selected)`. An empty stamp equals none.
class Stamp {
public:
    Stamp() = default;

    template <class... Values>
    explicit Stamp(Values... values)
        : _values(std::tuple(std::move(values)...)), _equal([](const std::any& left, const std::any& right) {
              const auto* other = std::any_cast<std::tuple<Values...>>(&right);
              return other && *other == *std::any_cast<std::tuple<Values...>>(&left);
          }) {}

    [[nodiscard]] bool matches(const Stamp& other) const { return _equal && _equal(_values, other._values); }

private:
    std::any _values;
    bool (*_equal)(const std::any&, const std::any&) = nullptr;
};

struct ListRow {
    /// Tells the row from the others across updates.
    QString key;
    /// Called only when the row comes into view.
    std::function<void(RowLayout&)> layout;
    /// While it stays the same, an update keeps the row's layout and does not repaint it.
    Stamp stamp;
};
using ListRows = std::vector<ListRow>;

/// A row per element: `key(element)`, `layout(row, element)` and, if given, `stamp(element)`.
template <std::ranges::range Elements, class Key, class Layout, class MakeStamp = std::nullptr_t>
ListRows rowsOf(const Elements& elements, Key key, Layout layout, MakeStamp stamp = nullptr) {
    ListRows rows;
    rows.reserve(std::ranges::size(elements));
    for (const auto& element : elements) {
        rows.push_back({std::invoke(key, element), [layout, element](RowLayout& row) { layout(row, element); }});
        if constexpr (!std::is_null_pointer_v<MakeStamp>) {
            rows.back().stamp = stamp(element);
        }
    }
    return rows;
}

} // namespace quorvia::ui
