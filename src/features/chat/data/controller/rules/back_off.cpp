/*
 * Computes retry delays and jitter as pure functions of their arguments, without a clock or stored
 * state. The reconnect and recovery delays double a base time per attempt and add a clamped jitter
 * from the caller, while the admission delay derives its jitter from a key.
 */
#include "features/chat/data/controller/rules/back_off.h"

#include "base/stable_hash.h"

#include <algorithm>
#include <optional>

namespace quorvia {
namespace {

constexpr int kMaxDoublings = 4;

Duration jitterOf(qint64 jitterMs) {
    return std::chrono::milliseconds(std::clamp<qint64>(jitterMs, 0, kJitterWindowMs));
}

Duration doubled(Duration base, int attempt) {
    // The clamp keeps the shift between 1 and 16: a base of 2 s gives 16 s at attempt 3 and stays
    // at 32 s from attempt 4 on.
    return base * (1 << std::clamp(attempt, 0, kMaxDoublings));
}

} // namespace

qint64 stableClientJitterMilliseconds(const QString& key, qint64 limit) {
    // The added 1 makes the limit itself reachable, and keeps the divisor above zero for a limit
    // of 0 or less.
    return stableHash(key) % (std::clamp<qint64>(limit, 0, 3'600'000) + 1);
}

Duration stableClientJitter(const QStringList& keyFields, qint64 limitMs) {
    return std::chrono::milliseconds(stableClientJitterMilliseconds(keyFields.join(u':'), limitMs));
}

Duration imReconnectDelay(int attempt, qint64 jitterMs) {
    return doubled(2s, attempt) + jitterOf(jitterMs);
}

Duration webSocketAdmissionRetryDelay(int attempt, Duration retryAfter, const QString& key) {
    // The attempt is part of the key, so a client's jitter can differ from one attempt to the next
    // although the base does not grow.
    return std::max<Duration>(retryAfter, 4s) + stableClientJitter({key, QString::number(attempt)}, 120'000);
}

Duration serverRecoveryDelay(int attempt, qint64 jitterMs, std::optional<Duration> retryAfter) {
    const Duration base = std::min<Duration>(doubled(3s, attempt), 30s);
    // A server's wish can lengthen the wait, not shorten it, and counts for 120 s at most. Attempt
    // 2 with a wish of 60 s and 5000 ms of jitter gives max(12, 60) + 5 = 65 s.
    return std::max(base, std::min<Duration>(retryAfter.value_or(0s), 120s)) + jitterOf(jitterMs);
}

bool desktopHomeSnapshotNeedsReconcile(qint64 epochMs, qint64 nowMs) {
    return epochMs <= 0 || epochMs > nowMs || nowMs - epochMs > toMilliseconds(15min);
}

} // namespace quorvia
