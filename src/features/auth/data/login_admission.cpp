#include "features/auth/data/login_admission.h"

#include "base/stable_hash.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/network/api_errors.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr qint64 kMaxJitterMs = 120'000;
constexpr int kMaxAttempts = 36;
constexpr Duration kBudget = 600s;
constexpr Duration kShortestThrottledWait = 4s;
constexpr Duration kUnansweredWait = 6s;

} // namespace

qint64 nativeLoginAdmissionStableJitterMilliseconds(const QString& key, int attempt) {
    return stableHash(key + u':' + QString::number(attempt)) % (kMaxJitterMs + 1);
}

bool wentUnanswered(const std::exception_ptr& failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const ApiException& refusal) {
        return refusal.recoverable && !refusal.statusCode;
    } catch (const std::exception& other) {
        return isRecoverableNetworkError(other);
    } catch (...) {
        // Not a failure of the request.
    }
    return false;
}

LoginAdmission::LoginAdmission(QString jitterKey, Clock& clock, Random& random, LoginWatch watch)
    : _jitterKey(std::move(jitterKey)),
      _clock(clock),
      _random(random),
      _watch(std::move(watch)),
      _startedAt(clock.elapsed()) {}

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
    const bool isLast = delay >= remaining;
    const Wait wait{.duration = std::min(delay, remaining),
                    .isLast = isLast,
                    .retry = {.unanswered = !throttled,
                              .number = throttled ? _attempt : _unansweredRetries,
                              .isLast = isLast,
                              .limit = kMaxUnansweredRetries}};
    KivLocalDiagnostics::record(u"native_login_admission_wait"_s,
                                {u"retry"_s, Json::object({{"attempt", _attempt},
                                                           {"delayMs", toMilliseconds(wait.duration)},
                                                           {"reason", throttled ? "429" : "no_response"}})});
    return wait;
}

Task<> LoginAdmission::wait(const Wait& wait) const {
    LoginRetry waiting = wait.retry;
    waiting.until = _clock.elapsed() + wait.duration;
    _tell(waiting);
    return unlessStopped(_clock.delay(wait.duration), _watch.stop);
}

void LoginAdmission::_tell(const std::optional<LoginRetry>& retry) const {
    _watch.tell(retry);
}

} // namespace quorvia
