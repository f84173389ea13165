#include "host/os/clipboard_format.h"

#include <windows.h>

namespace quorvia::host::os {

namespace {

ClipboardContent readOpenClipboard(UINT format) {
    HANDLE block = GetClipboardData(format);
    if (!block) {
        return ClipboardFailure::cannotRead;
    }
    const std::size_t size = GlobalSize(block);
    if (size == 0 || size > kMaxClipboardPayload) {
        return ClipboardFailure::invalidSize;
    }
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes) {
        return ClipboardFailure::cannotLock;
    }
    std::string payload(bytes, size);
    GlobalUnlock(block);
    return payload;
}

} // namespace

ClipboardContent readClipboardFormat(NativeWindow owner, const char* name) {
    const UINT format = RegisterClipboardFormatA(name);
    if (format == 0) {
        return ClipboardFailure::cannotRegister;
    }
    if (!IsClipboardFormatAvailable(format)) {
        return NoPayload{};
    }
    if (!OpenClipboard(reinterpret_cast<HWND>(owner))) {
        return ClipboardFailure::cannotOpen;
    }
    ClipboardContent content = readOpenClipboard(format);
    CloseClipboard();
    return content;
}

} // namespace quorvia::host::os
