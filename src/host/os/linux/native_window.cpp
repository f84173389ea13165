#include "host/os/native_window.h"

namespace quorvia::host::os {

// The window manager draws the title bar and follows the desktop's theme by itself.
void updateTitleBarTheme(NativeWindow /*window*/) {}

bool announcesThemeChange(const void* /*nativeMessage*/) {
    return false;
}

} // namespace quorvia::host::os
