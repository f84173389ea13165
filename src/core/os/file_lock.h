#pragma once

#include <cstdint>
#include <filesystem>

namespace quorvia::os {

/// An exclusive lock on a file, which holds across processes and threads until it is destroyed.
class FileLock {
public:
    /// Creates the file if it is missing and blocks while another holder has it. Throws `std::system_error`.
    explicit FileLock(const std::filesystem::path& path);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    std::intptr_t _handle;
};

} // namespace quorvia::os
