#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <ranges>

namespace quorvia {

/// Sorts, keeping the order of equal elements. `std::stable_sort` of libstdc++ 12 calls a function that it also
/// marks deprecated, which Clang reports in whatever code uses it.
template <std::ranges::forward_range Range, class Less = std::ranges::less, class Projection = std::identity>
void stableSort(Range& range, Less less = {}, Projection key = {}) {
    std::list elements(std::make_move_iterator(std::ranges::begin(range)),
                       std::make_move_iterator(std::ranges::end(range)));
    elements.sort(
        [&](const auto& left, const auto& right) { return less(std::invoke(key, left), std::invoke(key, right)); });
    std::ranges::move(elements, std::ranges::begin(range));
}

} // namespace quorvia
