#pragma once

#include "host/os/native_window.h"

#include <cstddef>
#include <string>
#include <variant>

namespace quorvia::host::os {

inline constexpr std::size_t kMaxClipboardPayload = 4 * 1024 * 1024;

enum class ClipboardFailure { cannotRegister, cannotOpen, cannotRead, invalidSize, cannotLock };

/// The clipboard does not offer the format.
struct NoPayload {
    bool operator==(const NoPayload&) const = default;
};

using ClipboardContent = std::variant<NoPayload, std::string, ClipboardFailure>;

/// The bytes, as they are, that another program offers under the name of a private format.
[[nodiscard]] ClipboardContent readClipboardFormat(NativeWindow owner, const char* name);

} // namespace quorvia::host::os
