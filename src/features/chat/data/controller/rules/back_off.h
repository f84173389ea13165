#pragma once

#include "base/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

/// Delays that keep the clients of an enterprise from reaching its servers all at once.

inline constexpr qint64 kJitterWindowMs = 15'000;

/// From 0 to the limit inclusive, and the same for the same key in every run.
[[nodiscard]] qint64 stableClientJitterMilliseconds(const QString& key, qint64 limit);
/// The same, of the fields joined by ":".
[[nodiscard]] Duration stableClientJitter(const QStringList& keyFields, qint64 limitMs);

[[nodiscard]] Duration imReconnectDelay(int attempt, qint64 jitterMs);
[[nodiscard]] Duration webSocketAdmissionRetryDelay(int attempt, Duration retryAfter, const QString& key);
[[nodiscard]] Duration serverRecoveryDelay(int attempt, qint64 jitterMs, std::optional<Duration> retryAfter);

/// True for a list without a time, from the future, or older than 15 minutes.
[[nodiscard]] bool desktopHomeSnapshotNeedsReconcile(qint64 epochMs, qint64 nowMs);

} // namespace quorvia
