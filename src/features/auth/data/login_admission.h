#pragma once

#include "base/async.h"
#include "base/clock.h"
#include "base/random.h"
#include "core/network/api_exception.h"

#include <QScopeGuard>

#include <functional>
#include <optional>
#include <stop_token>

namespace quorvia {

/// From 0 to 120000, and always the same for one key and attempt.
[[nodiscard]] qint64 nativeLoginAdmissionStableJitterMilliseconds(const QString& key, int attempt);

/// Whether a request failed for want of an answer: none came, or none in time. False for none.
[[nodiscard]] bool wentUnanswered(const std::exception_ptr& failure);

/// What a sign-in waits on.
enum class LoginStep {
    /// The sign-in's own requests.
    signIn,
    /// The enterprise's lookup, which goes on to the next address after one that did not answer.
    lookup,
    /// What the enterprise offers, which did not come: the sign-in goes on without it.
    options,
};

/// Where a sign-in stands that the server keeps waiting.
struct LoginRetry {
    LoginStep step = LoginStep::signIn;
    /// The server did not answer; else it asked the client to hold back.
    bool unanswered = true;
    /// Of the retry that is waited for or under way, from 1. Those after no answer count on their own.
    int number = 1;
    /// By the clock's `elapsed()`, when the wait ends. None once the retry is under way.
    std::optional<Duration> until;
    /// The wait uses up the sign-in's time: no retry follows, and the sign-in fails when it ends.
    bool isLast = false;
    /// How many retries there are at most after no answer.
    int limit = 5;

    friend bool operator==(const LoginRetry&, const LoginRetry&) = default;
};

/// How a screen follows a sign-in, and stops it.
struct LoginWatch {
    /// Ends the sign-in's waits and requests at once, and the sign-in fails with `Cancelled`.
    std::stop_token stop;
    /// Hears of each wait and of each retry, and of none once a step has its answer.
    std::function<void(const std::optional<LoginRetry>&)> onRetry;

    /// Nothing is told once the sign-in is stopped.
    void tell(const std::optional<LoginRetry>& retry) const {
        if (onRetry && !stop.stop_requested()) {
            onRetry(retry);
        }
    }
};

/// When a sign-in that a busy or silent server turned away is tried again. The waits differ from client to client,
/// so that a whole enterprise does not come back at once.
class LoginAdmission {
public:
    static constexpr int kMaxUnansweredRetries = 5;

    struct Wait {
        Duration duration;
        /// It uses up the ten minutes, so no attempt follows.
        bool isLast = false;
        LoginRetry retry;
    };

    /// For one step of a sign-in, which has ten minutes from now. With an empty key the jitter is random.
    LoginAdmission(QString jitterKey, Clock& clock, Random& random, LoginWatch watch = {});

    /// Counts a failed attempt, and logs the wait. None when the failure stands.
    [[nodiscard]] std::optional<Wait> afterFailure(const ApiException& failure);
    /// Tells the screen of the wait and waits. Fails with `Cancelled` when the sign-in is stopped.
    [[nodiscard]] Task<> wait(const Wait& wait) const;
    /// Tells the screen of the retry that follows the wait.
    void retrying(const Wait& wait) const { _tell(wait.retry); }
    /// Tells the screen that the step has its answer.
    void settled() const { _tell(std::nullopt); }
    [[nodiscard]] const std::stop_token& stop() const { return _watch.stop; }

private:
    void _tell(const std::optional<LoginRetry>& retry) const;

    QString _jitterKey;
    Clock& _clock;
    Random& _random;
    LoginWatch _watch;
    Duration _startedAt;
    int _attempt = 0;
    int _unansweredRetries = 0;
};

template <std::invocable Operation>
std::invoke_result_t<Operation> retryNativeLoginAdmission(LoginAdmission admission, Operation operation) {
    const auto answered = qScopeGuard([&admission] { admission.settled(); });
    while (true) {
        const auto attempt = operation();
        std::optional<LoginAdmission::Wait> wait;
        try {
            co_return co_await unlessStopped(attempt, admission.stop());
        } catch (const ApiException& failure) {
            wait = admission.afterFailure(failure);
        }
        if (wait) {
            co_await admission.wait(*wait);
        }
        if (!wait || wait->isLast) {
            // Throws the attempt's failure.
            co_return attempt.result();
        }
        admission.retrying(*wait);
    }
}

} // namespace quorvia
