#pragma once

#include <string>
#include <vector>

/// What a Linux process is given when it starts, and a Windows program with a window has to fetch.
namespace quorvia::host::os {

/// Joins the parent's console. Without one, a process that is being debugged gets its own for its output.
void attachConsole();

/// The arguments after the program's path, as UTF-8. One that is not valid UTF-16 is empty and keeps its place.
[[nodiscard]] std::vector<std::string> getCommandLineArguments();

} // namespace quorvia::host::os
