#pragma once

#include <QString>

namespace quorvia {

/// The largest unit that a size is written in; a larger size is still written in it, as "1536.0 MB".
enum class LargestByteUnit { megabyte, gigabyte };

/// A size as people read it: "1023 B", "1.5 KB", "20.0 MB", "1.5 GB", in steps of 1024 with one decimal.
[[nodiscard]] QString byteSizeText(qint64 bytes, LargestByteUnit largest = LargestByteUnit::gigabyte);

} // namespace quorvia
