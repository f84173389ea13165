#pragma once

#include <QStringList>

namespace quorvia {

/// How many friends and groups together one forward or broadcast may address.
inline constexpr qsizetype kChatTargetLimit = 1000;

/// The distinct, non-blank uids plus the distinct, non-blank group ids.
[[nodiscard]] qsizetype chatTargetCount(const QStringList& uids, const QStringList& groupIds);
[[nodiscard]] bool exceedsChatTargetLimit(const QStringList& uids, const QStringList& groupIds);

} // namespace quorvia
