#pragma once

#include <string>

namespace quorvia::os {

/// Opens an absolute path or an address with the program that the system associates with it, and does not wait
/// for that program. Answers false when the system refuses. May block for a moment, so call it on a worker.
[[nodiscard]] bool openWithSystem(const std::u16string& target);

} // namespace quorvia::os
