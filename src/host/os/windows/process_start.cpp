#include "host/os/windows/process_start.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string_view>

namespace quorvia::host::os {

namespace {

void createAndAttachConsole() {
    if (!AllocConsole()) {
        return;
    }
    if (!std::freopen("CONOUT$", "w", stdout)) {
        _dup2(_fileno(stdout), 1);
    }
    if (!std::freopen("CONOUT$", "w", stderr)) {
        _dup2(_fileno(stdout), 2);
    }
    std::cout.clear();
    std::cerr.clear();
}

std::string utf8FromUtf16(std::wstring_view text) {
    const auto convert = [text](std::string& into) {
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                   into.data(), static_cast<int>(into.size()), nullptr, nullptr);
    };
    // Converting into an empty buffer measures.
    std::string result;
    result.resize(convert(result));
    result.resize(convert(result));
    return result;
}

} // namespace

void attachConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        createAndAttachConsole();
    }
}

std::vector<std::string> getCommandLineArguments() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) {
        return {};
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) {
        arguments.push_back(utf8FromUtf16(words[index]));
    }
    LocalFree(words);
    return arguments;
}

} // namespace quorvia::host::os
