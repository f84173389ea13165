#include "host/os/media_consent.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <type_traits>

namespace quorvia::host::os {

namespace {

constexpr auto kConsentStore = LR"(SOFTWARE\Microsoft\Windows\CurrentVersion\CapabilityAccessManager\ConsentStore\)";
constexpr DWORD kValueBytes = 64;
constexpr DWORD kNameLength = 512;

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

Key openKey(HKEY parent, const wchar_t* name) {
    HKEY key = nullptr;
    return Key(parent && RegOpenKeyExW(parent, name, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr);
}

bool isConsentValueAllowed(const Key& key) {
    // One character more than is offered, as the registry does not promise a terminator.
    std::array<wchar_t, kValueBytes / sizeof(wchar_t) + 1> text{};
    DWORD size = kValueBytes;
    DWORD type = REG_NONE;
    if (!key || RegQueryValueExW(key.get(), L"Value", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
                    ERROR_SUCCESS) {
        return false;
    }
    return type == REG_SZ && (_wcsicmp(text.data(), L"Allow") == 0 || _wcsicmp(text.data(), L"Allowed") == 0);
}

bool isAnySubkeyAllowed(const Key& parent) {
    std::array<wchar_t, kNameLength> name{};
    for (DWORD index = 0; RegEnumKeyW(parent.get(), index, name.data(), kNameLength) == ERROR_SUCCESS; ++index) {
        if (isConsentValueAllowed(openKey(parent.get(), name.data()))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isMediaAccessGranted(MediaDevice device) {
    const std::wstring capability =
        std::wstring(kConsentStore) + (device == MediaDevice::camera ? L"webcam" : L"microphone");
    if (isConsentValueAllowed(openKey(HKEY_CURRENT_USER, capability.c_str()))) {
        return true;
    }
    // Opened by its whole path: the device's key may exist and still be closed to this user.
    const Key programs = openKey(HKEY_CURRENT_USER, (capability + LR"(\NonPackaged)").c_str());
    return programs && (isConsentValueAllowed(programs) || isAnySubkeyAllowed(programs));
}

bool hasPrivacySettings() {
    return true;
}

} // namespace quorvia::host::os
