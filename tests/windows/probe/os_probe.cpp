// The other process of the tests. It does what its arguments say and answers in lines on standard output.

#include "core/os/file_lock.h"
#include "host/os/crash_handler.h"
#include "host/os/credential_vault.h"
#include "host/os/profile_slot.h"
#include "host/os/windows/process_start.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {

using namespace quorvia::host::os;

std::filesystem::path pathOf(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

void sayAndStay(const std::string& line) {
    std::cout << line << std::endl;
    Sleep(INFINITE);
}

void faultAgain() {
    *reinterpret_cast<volatile int*>(0x20) = 1;
}

/// Makes the system's dump writer fault as soon as it is called, by a jump written over its first instructions.
void breakTheDumpWriter() {
    auto* writer = reinterpret_cast<unsigned char*>(GetProcAddress(LoadLibraryW(L"dbghelp.dll"), "MiniDumpWriteDump"));
    const auto target = reinterpret_cast<std::uintptr_t>(&faultAgain);
    // mov rax, target; jmp rax
    std::array<unsigned char, 12> jump{0x48, 0xB8};
    std::memcpy(jump.data() + 2, &target, sizeof target);
    jump[10] = 0xFF;
    jump[11] = 0xE0;
    DWORD previous = 0;
    if (!writer || !VirtualProtect(writer, jump.size(), PAGE_EXECUTE_READWRITE, &previous)) {
        std::exit(2);
    }
    std::memcpy(writer, jump.data(), jump.size());
    VirtualProtect(writer, jump.size(), previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), writer, jump.size());
}

void crash(const std::string& how, const std::filesystem::path& folder) {
    installCrashHandler();
    setCrashFolder(folder);
    if (how == "throw") {
        throw std::runtime_error("nobody catches this");
    }
    if (how == "fault-in-dump") {
        breakTheDumpWriter();
    }
    setCrashProfile(2);
    *reinterpret_cast<volatile int*>(0x10) = 1;
}

} // namespace

int main() {
    const std::vector<std::string> arguments = getCommandLineArguments();
    const std::string& command = arguments.at(0);
    if (command == "echo") {
        for (const std::string& argument : arguments) {
            std::cout << argument << '|';
        }
        std::cout << std::endl;
    } else if (command == "slot") {
        const ProfileSlot slot;
        sayAndStay(std::to_string(slot.number()));
    } else if (command == "lock") {
        std::cout << "asking" << std::endl;
        const quorvia::os::FileLock lock(pathOf(arguments.at(1)));
        sayAndStay("locked");
    } else if (command == "protect") {
        const CredentialVault vault{.entropy = "entropy"};
        std::ofstream(pathOf(arguments.at(2)), std::ios::binary) << vault.protectCredential(arguments.at(1)).value();
    } else if (command == "hold-clipboard") {
        HWND window = CreateWindowW(L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        sayAndStay(OpenClipboard(window) ? "held" : "refused");
    } else if (command == "crash") {
        crash(arguments.at(1), pathOf(arguments.at(2)));
    }
}
