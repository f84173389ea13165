#include "core/os/system_open.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

namespace quorvia::os {

bool openWithSystem(const std::u16string& target) {
    // The shell may hand the file to an extension that needs COM.
    const bool hasCom = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));

    const std::wstring file(target.begin(), target.end());
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&request) != FALSE;

    if (hasCom) {
        CoUninitialize();
    }
    return opened;
}

} // namespace quorvia::os
