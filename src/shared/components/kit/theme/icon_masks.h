#pragma once

#include <span>
#include <string_view>

namespace quorvia::ui {

struct IconMask {
    std::string_view name;
    std::string_view png;
};

/// The icons in use, sorted by name. Defined in a source that the build generates.
[[nodiscard]] std::span<const IconMask> iconMasks();

} // namespace quorvia::ui
