#include "core/os/system_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <thread>

namespace quorvia::os {

bool openWithSystem(const std::u16string& target) {
    std::string argument = std::filesystem::path(target).string();

    // The opener's verdict comes only when it exits, so what it is sure to refuse is refused here.
    const bool isAddress = argument.starts_with("http://") || argument.starts_with("https://");
    const bool isFile = argument.starts_with('/') && access(argument.c_str(), F_OK) == 0;
    if (!isAddress && !isFile) {
        return false;
    }

    std::string opener = "xdg-open";
    const std::array<char*, 3> arguments{opener.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
        return false;
    }
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace quorvia::os
