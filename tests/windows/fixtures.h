#pragma once

#include <windows.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace quorvia::testing {

/// A running `os_probe`, which is killed when this goes.
class Probe {
public:
    explicit Probe(std::initializer_list<std::wstring> arguments);
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe();

    [[nodiscard]] DWORD processId() const { return _process.dwProcessId; }
    [[nodiscard]] bool hasOutput() const;
    /// Blocks until there is a line or the process has ended.
    std::string readLine();
    DWORD waitForExitCode();

private:
    PROCESS_INFORMATION _process{};
    HANDLE _output = nullptr;
};

/// An empty folder whose name is not ASCII, removed when this goes.
struct ScratchFolder {
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    std::filesystem::path path;
};

[[nodiscard]] std::string contentOf(const std::filesystem::path& file);

} // namespace quorvia::testing
