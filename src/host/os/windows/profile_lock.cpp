#include "host/os/profile_slot.h"

#include <windows.h>

#include <string>

namespace quorvia::host::os {

std::optional<ProfileSlot::NativeLock> ProfileSlot::_tryLock(int number) {
    const std::wstring name = L"Local\\Quorvia.Windows.Profile." + std::to_wstring(number);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!mutex) {
        return std::nullopt;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return std::nullopt;
    }
    return reinterpret_cast<NativeLock>(mutex);
}

void ProfileSlot::_unlock(NativeLock lock) {
    auto* mutex = reinterpret_cast<HANDLE>(lock);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

std::uint32_t ProfileSlot::_processId() {
    return GetCurrentProcessId();
}

} // namespace quorvia::host::os
