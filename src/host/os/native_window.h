#pragma once

#include <cstdint>

namespace quorvia::host::os {

/// The system's handle of a top-level window.
using NativeWindow = std::uintptr_t;

/// Makes the title bar dark or light as the user's setting for applications says, if that can be read.
void updateTitleBarTheme(NativeWindow window);

/// Whether a message of the window system announces that the setting may have changed.
[[nodiscard]] bool announcesThemeChange(const void* nativeMessage);

} // namespace quorvia::host::os
