#include "host/os/media_consent.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvia::host::os {
namespace {

struct Entry {
    std::wstring key;
    std::wstring value;
    DWORD type = REG_SZ;
};

/// Puts a scratch key in the place of the current user's, whose real consent is never touched.
class PlantedConsent {
public:
    explicit PlantedConsent(const std::vector<Entry>& entries) {
        RegCreateKeyW(HKEY_CURRENT_USER, kScratch, &_root);
        for (const auto& [key, value, type] : entries) {
            RegSetKeyValueW(_root, (kStore + key).c_str(), L"Value", type, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        }
        RegOverridePredefKey(HKEY_CURRENT_USER, _root);
    }

    ~PlantedConsent() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    }

private:
    static constexpr auto kScratch = LR"(Software\QuorviaTests)";
    static constexpr auto kStore =
        LR"(SOFTWARE\Microsoft\Windows\CurrentVersion\CapabilityAccessManager\ConsentStore\)";

    HKEY _root = nullptr;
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
