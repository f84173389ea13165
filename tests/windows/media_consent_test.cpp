#include "host/os/media_consent.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace quorvia::host::os {
namespace {

struct Entry {
    std::wstring key;
    std::wstring value;
    DWORD type = REG_SZ;
    /// The key is there, but the user may not read it.
    bool unreadable = false;
};

/// Puts a scratch key in the place of the current user's, whose real consent is never touched.
class PlantedConsent {
public:
    explicit PlantedConsent(const std::vector<Entry>& entries) {
        RegCreateKeyW(HKEY_CURRENT_USER, kScratch, &_root);
        for (const auto& [key, value, type, unreadable] : entries) {
            RegSetKeyValueW(_root, (kStore + key).c_str(), L"Value", type, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            if (unreadable) {
                _unreadable.push_back(kStore + key);
            }
        }
        // Only once every key is in place, since a key that cannot be read takes no new subkey either.
        for (const std::wstring& key : _unreadable) {
            allow(key, L"D:(A;;WDSD;;;WD)");
        }
        RegOverridePredefKey(HKEY_CURRENT_USER, _root);
    }

    ~PlantedConsent() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        for (const std::wstring& key : _unreadable) {
            allow(key, L"D:(A;;KA;;;WD)");
        }
        RegCloseKey(_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    }

private:
    /// Gives everyone the rights that an access list in the security descriptor language names, and no other.
    void allow(const std::wstring& key, const wchar_t* rights) const {
        HKEY opened = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(RegOpenKeyExW(_root, key.c_str(), 0, WRITE_DAC, &opened), ERROR_SUCCESS);
        ASSERT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorW(rights, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(RegSetKeySecurity(opened, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
        LocalFree(descriptor);
        RegCloseKey(opened);
    }

    static constexpr auto kScratch = LR"(Software\QuorviaTests)";
    static constexpr auto kStore =
        LR"(SOFTWARE\Microsoft\Windows\CurrentVersion\CapabilityAccessManager\ConsentStore\)";

    HKEY _root = nullptr;
    std::vector<std::wstring> _unreadable;
};

TEST(MediaConsentTest, WalksTheDeviceThenDesktopProgramsThenEachProgram) {
    const struct {
        std::vector<Entry> entries;
        bool camera = false;
        bool microphone = false;
    } cases[] = {
        {.entries = {}},
        {.entries = {{L"microphone", L"allow"}}, .microphone = true},
        {.entries = {{L"webcam", L"ALLOWED"}, {L"microphone", L"Prompt"}}, .camera = true},
        {.entries = {{L"webcam", L"Allow", REG_EXPAND_SZ}, {L"microphone", L"Allow" + std::wstring(40, L'\0')}}},
        {.entries = {{L"webcam", L"Deny"}, {LR"(webcam\NonPackaged)", L"Allow"}}, .camera = true},
        {.entries = {{LR"(webcam\NonPackaged\a.exe)", L"Deny"}, {LR"(webcam\NonPackaged\b.exe)", L"Allow"}},
         .camera = true},
        {.entries = {{LR"(webcam\NonPackaged\a.exe)", L"Deny"}, {LR"(webcam\Packaged.App)", L"Allow"}}},
        // The desktop programs' entries are read on their own when the device's key cannot be.
        {.entries = {{L"webcam", L"Allow", REG_SZ, true}, {LR"(webcam\NonPackaged)", L"Deny"}}},
        {.entries = {{L"webcam", L"Allow", REG_SZ, true}, {LR"(webcam\NonPackaged\a.exe)", L"Allow"}}, .camera = true},
        {.entries = {{L"microphone", L"Deny", REG_SZ, true}, {LR"(microphone\NonPackaged)", L"Allow"}},
         .microphone = true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        const PlantedConsent consent(test.entries);
        EXPECT_EQ(isMediaAccessGranted(MediaDevice::camera), test.camera);
        EXPECT_EQ(isMediaAccessGranted(MediaDevice::microphone), test.microphone);
    }
}

} // namespace
} // namespace quorvia::host::os
