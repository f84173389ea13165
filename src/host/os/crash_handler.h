#pragma once

#include <filesystem>

/// A crash leaves one line in a record file and, on Windows, a minidump beside it. The application finds both by
/// their names when the same profile next starts. The setters belong to start-up, before there are other threads.
namespace quorvia::host::os {

/// Until the setters are called, the files go to the system's temporary folder under the profile "unknown".
void installCrashHandler();
void setCrashFolder(const std::filesystem::path& folder);
void setCrashProfile(int number);

} // namespace quorvia::host::os
