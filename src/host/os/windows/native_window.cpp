#include "host/os/native_window.h"

#include <windows.h>

#include <dwmapi.h>

namespace quorvia::host::os {

namespace {

constexpr auto kPersonalizeKey = LR"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)";
constexpr DWORD kImmersiveDarkMode = 20;

} // namespace

void updateTitleBarTheme(NativeWindow window) {
    DWORD light = 0;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                     &size) != ERROR_SUCCESS) {
        return;
    }
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window), kImmersiveDarkMode, &dark, sizeof dark);
}

bool announcesThemeChange(const void* nativeMessage) {
    return static_cast<const MSG*>(nativeMessage)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace quorvia::host::os
