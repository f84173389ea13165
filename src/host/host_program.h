#pragma once

#include <QStringList>

namespace quorvia::host {

/// Runs the program from taking a profile number to giving it back. Answers the exit code: 0 after an orderly end,
/// 1 if the application could not start. The arguments are passed on unread.
[[nodiscard]] int runHostProgram(const QStringList& arguments);

} // namespace quorvia::host
