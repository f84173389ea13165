#include "windows/fixtures.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvia::testing {

Probe::Probe(std::initializer_list<std::wstring> arguments) {
    // Windows looks in this program's own folder first.
    std::wstring commandLine = L"os_probe.exe";
    for (const std::wstring& argument : arguments) {
        commandLine += L" \"" + argument + L"\"";
    }

    SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .bInheritHandle = TRUE};
    STARTUPINFOW startup{.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES};
    CreatePipe(&_output, &startup.hStdOutput, &inherited, 0);
    const bool started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &_process);
    CloseHandle(startup.hStdOutput);
    if (!started) {
        throw std::runtime_error("os_probe.exe did not start");
    }
}

Probe::~Probe() {
    TerminateProcess(_process.hProcess, 1);
    waitForExitCode();
    for (HANDLE handle : {_process.hThread, _process.hProcess, _output}) {
        CloseHandle(handle);
    }
}

bool Probe::hasOutput() const {
    DWORD waiting = 0;
    return PeekNamedPipe(_output, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
}

std::string Probe::readLine() {
    std::string line;
    char character = 0;
    for (DWORD count = 0; ReadFile(_output, &character, 1, &count, nullptr) && count == 1 && character != '\n';) {
        if (character != '\r') {
            line += character;
        }
    }
    return line;
}

DWORD Probe::waitForExitCode() {
    WaitForSingleObject(_process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(_process.hProcess, &code);
    return code;
}

ScratchFolder::ScratchFolder()
    : path(std::filesystem::temp_directory_path() / (L"测试-" + std::to_wstring(GetCurrentProcessId()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator(stream), {}};
}

} // namespace quorvia::testing
