/*
 * Works out the names of the crash files ahead of time, so that a crash handler only has to read
 * them. One record, made on first use, holds the parts; the setters change a part and rebuild the
 * names from it. prepareCrashFiles has to run first, because it replaces the whole set and puts
 * back the temporary folder and the unknown profile.
 */
#include "host/os/crash_handler.h"
#include "host/os/crash_record.h"

namespace quorvia::host::os {

namespace {

struct Names {
    std::string instanceId;
    std::filesystem::path folder;
    CrashFiles files;
};

// Never destroyed, so that a crash in a static destructor is recorded too.
Names& names() {
    static auto* names = new Names;
    return *names;
}

/// Tenths of a microsecond since 1601.
std::int64_t currentFileTime() {
    using namespace std::chrono;
    constexpr sys_days kEpoch = 1601y / January / 1;
    using Ticks = duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // The epoch lies before 1970 and so counts as negative; subtracting it adds the years from
    // 1601 on.
    return (floor<Ticks>(system_clock::now()) - kEpoch).count();
}

void updatePaths() {
    auto& [instanceId, folder, files] = names();
    const std::string baseName = "quorvia-native-crash-profile-" + files.profile + "-" + instanceId;
    files.dumpName = baseName + ".dmp";
    files.dumpPath = folder / files.dumpName;
    files.recordPath = folder / (baseName + ".jsonl");
}

} // namespace

void prepareCrashFiles(std::uint32_t processId) {
    names().instanceId = std::to_string(processId) + "-" + std::to_string(currentFileTime());
    names().files = {.processId = processId, .profile = "unknown"};
    std::error_code ignored;
    // This call also builds the paths, so the id and the profile must be in place by now.
    setCrashFolder(std::filesystem::temp_directory_path(ignored));
}

void setCrashFolder(const std::filesystem::path& folder) {
    names().folder = folder;
    updatePaths();
}

void setCrashProfile(int number) {
    names().files.profile = std::to_string(number);
    updatePaths();
}

const CrashFiles& crashFiles() {
    return names().files;
}

} // namespace quorvia::host::os
