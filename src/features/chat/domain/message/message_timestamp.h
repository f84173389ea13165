#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvia {

class KivMessage;

/// The message's time in the local zone; none when it has no readable one.
[[nodiscard]] std::optional<QDateTime> messageTimestampDateTime(const KivMessage& message);

/// "09:30" for today, then "昨天 09:30", "前天 09:30", "周一 09:30", "06-01 09:30" and "2025-06-01 09:30".
/// Empty without a readable time.
[[nodiscard]] QString messageTimestampLabel(const KivMessage& message);

} // namespace quorvia
