#pragma once

#include <QString>

namespace quorvia {

/// A size as people read it: "1023 B", "1.5 KB", "20.0 MB", "1.5 GB", in steps of 1024 with one decimal.
[[nodiscard]] QString byteSizeText(qint64 bytes);

} // namespace quorvia
