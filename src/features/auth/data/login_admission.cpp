#include "features/auth/data/login_admission.h"

#include "base/stable_hash.h"
#include "core/diagnostics/kiv_local_diagnostics.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr qint64 kMaxJitterMs = 120'000;
constexpr int kMaxAttempts = 36;
constexpr int kMaxUnansweredRetries = 5;
constexpr Duration kBudget = 600s;
constexpr Duration kShortestThrottledWait = 4s;
constexpr Duration kUnansweredWait = 6s;

} // namespace

qint64 nativeLoginAdmissionStableJitterMilliseconds(const QString& key, int attempt) {
    return stableHash(key + u':' + QString::number(attempt)) % (kMaxJitterMs + 1);
}

LoginAdmission::LoginAdmission(QString jitterKey, Clock& clock, Random& random)
    : _jitterKey(std::move(jitterKey)), _clock(clock), _random(random), _startedAt(clock.elapsed()) {}

std::optional<LoginAdmission::Wait> LoginAdmission::afterFailure(const ApiException& failure) {
    const bool throttled = failure.isThrottled();
    const bool unanswered = failure.recoverable && !failure.statusCode && _unansweredRetries < kMaxUnansweredRetries;
    const Duration remaining = kBudget - (_clock.elapsed() - _startedAt);
    if (++_attempt == kMaxAttempts || !(throttled || unanswered) || remaining <= 0s) {
        return std::nullopt;
    }
    _unansweredRetries += throttled ? 0 : 1;

    const Duration base =
        throttled ? std::max(failure.retryAfter.value_or(0s), kShortestThrottledWait) : kUnansweredWait;
    const qint64 jitter = _jitterKey.isEmpty() ? _random.below(kMaxJitterMs + 1)
                                               : nativeLoginAdmissionStableJitterMilliseconds(_jitterKey, _attempt);
    const Duration delay = base + std::chrono::milliseconds(jitter);
    const Wait wait{std::min(delay, remaining), delay >= remaining};
    KivLocalDiagnostics::record(u"native_login_admission_wait"_s,
                                {u"retry"_s, Json::object({{"attempt", _attempt},
                                                           {"delayMs", toMilliseconds(wait.duration)},
                                                           {"reason", throttled ? "429" : "no_response"}})});
    return wait;
}

} // namespace quorvia
