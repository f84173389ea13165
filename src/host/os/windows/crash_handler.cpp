#include "host/os/crash_handler.h"

#include "host/os/crash_record.h"

#include <windows.h>

#include <dbghelp.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <exception>

namespace quorvia::host::os {

namespace {

constexpr auto kDumpType = static_cast<MINIDUMP_TYPE>(MiniDumpWithThreadInfo | MiniDumpWithIndirectlyReferencedMemory);
constexpr DWORD kFatalApplicationExit = 0x40000015;
constexpr ULONG kStackForTheFilter = 128 * 1024;

// Too large for a stack that may have just overflowed.
CrashFacts facts;
std::array<wchar_t, 32768> modulePath;
std::atomic<DWORD> crashingThread;
std::atomic_flag recordAttempted;

void moduleForAddress(void* address, CodeLocation& location) {
    location.address = reinterpret_cast<std::uintptr_t>(address);
    HMODULE module = nullptr;
    if (!address ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module)) {
        return;
    }
    location.moduleBase = reinterpret_cast<std::uintptr_t>(module);
    const std::wstring_view path(modulePath.data(), GetModuleFileNameW(module, modulePath.data(), modulePath.size()));
    const std::wstring_view name = path.substr(path.find_last_of(L"\\/") + 1);
    WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), location.module.data(),
                        static_cast<int>(location.module.size() - 1), nullptr, nullptr);
}

// The user's temporary folder hands down rights that keep other users out.
HANDLE openWithoutFollowing(const std::filesystem::path& path, DWORD access, DWORD sharing, DWORD creation) {
    return CreateFileW(path.c_str(), access, sharing, nullptr, creation,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool writeCrashDump(EXCEPTION_POINTERS* exception) {
    HANDLE file = openWithoutFollowing(crashFiles().dumpPath, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    MINIDUMP_EXCEPTION_INFORMATION information{GetCurrentThreadId(), exception, FALSE};
    const bool written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, kDumpType,
                                           exception ? &information : nullptr, nullptr, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
    return written;
}

void noteException(const EXCEPTION_RECORD& record) {
    facts.code = record.ExceptionCode;
    facts.flags = record.ExceptionFlags;
    moduleForAddress(record.ExceptionAddress, facts.location);
    facts.parameterCount = std::min<std::size_t>(record.NumberParameters, CrashFacts::kMaxParameters);
    std::copy_n(record.ExceptionInformation, facts.parameterCount, facts.parameters.begin());
}

void noteStack() {
    std::array<void*, CrashFacts::kMaxFrames> stack{};
    facts.frameCount = CaptureStackBackTrace(0, stack.size(), stack.data(), nullptr);
    for (std::size_t index = 0; index < facts.frameCount; ++index) {
        moduleForAddress(stack[index], facts.frames[index]);
    }
}

void appendRecord(std::string_view line) {
    HANDLE file = openWithoutFollowing(crashFiles().recordPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

LONG WINAPI crashFilter(EXCEPTION_POINTERS* exception) {
    DWORD earlier = 0;
    if (crashingThread.compare_exchange_strong(earlier, GetCurrentThreadId())) {
        facts.occurredAt = std::chrono::system_clock::now();
        if (exception && exception->ExceptionRecord) {
            noteException(*exception->ExceptionRecord);
        }
        noteStack();
        facts.dumpWritten = writeCrashDump(exception);
    } else if (earlier != GetCurrentThreadId()) {
        // The first thread to crash tells the story and ends the process.
        Sleep(INFINITE);
    }

    // A fault inside the dump writer leads here too, and must not cost the record of the first.
    if (!recordAttempted.test_and_set()) {
        appendRecord(formatCrashRecord(facts, crashFiles()));
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

void raiseFatalException() {
    RaiseException(kFatalApplicationExit, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

} // namespace

void installCrashHandler() {
    prepareCrashFiles(GetCurrentProcessId());
    SetUnhandledExceptionFilter(crashFilter);

    ULONG reserve = kStackForTheFilter;
    SetThreadStackGuarantee(&reserve);

    // Left alone, an uncaught C++ exception and abort() end the process without asking the filter.
    std::set_terminate(raiseFatalException);
    std::signal(SIGABRT, [](int) { raiseFatalException(); });
}

} // namespace quorvia::host::os
