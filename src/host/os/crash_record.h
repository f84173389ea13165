#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

/// What the two crash handlers share. After a crash the heap may be broken, so nothing they call then allocates.
namespace quorvia::host::os {

/// Worked out beforehand.
struct CrashFiles {
    std::uint32_t processId = 0;
    std::string profile;
    std::string dumpName;
    std::filesystem::path dumpPath;
    std::filesystem::path recordPath;
};

/// Fixes the instance id, which tells this process's files from those of an earlier one with the same process id.
void prepareCrashFiles(std::uint32_t processId);
[[nodiscard]] const CrashFiles& crashFiles();

struct CodeLocation {
    std::uintptr_t address = 0;
    std::uintptr_t moduleBase = 0;
    /// The module's file name as terminated UTF-8; empty when the address is in none.
    std::array<char, 768> module{};
};

struct CrashFacts {
    static constexpr std::size_t kMaxParameters = 2;
    static constexpr std::size_t kMaxFrames = 16;

    std::chrono::system_clock::time_point occurredAt;
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    CodeLocation location;
    std::array<std::uintptr_t, kMaxParameters> parameters{};
    std::size_t parameterCount = 0;
    std::array<CodeLocation, kMaxFrames> frames{};
    std::size_t frameCount = 0;
    bool dumpWritten = false;
};

/// One line of compact JSON with its line feed, in a buffer that the next call overwrites.
[[nodiscard]] std::string_view formatCrashRecord(const CrashFacts& facts, const CrashFiles& files);

} // namespace quorvia::host::os
