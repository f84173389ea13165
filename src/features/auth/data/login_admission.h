#pragma once

#include "base/clock.h"
#include "base/random.h"
#include "core/network/api_exception.h"

#include <optional>

namespace quorvia {

/// From 0 to 120000, and always the same for one key and attempt.
[[nodiscard]] qint64 nativeLoginAdmissionStableJitterMilliseconds(const QString& key, int attempt);

/// When a sign-in that a busy or silent server turned away is tried again. The waits differ from client to client,
/// so that a whole enterprise does not come back at once.
class LoginAdmission {
public:
    struct Wait {
        Duration duration;
        /// It uses up the ten minutes, so no attempt follows.
        bool isLast = false;
    };

    /// With an empty key the jitter is random.
    LoginAdmission(QString jitterKey, Clock& clock, Random& random);

    /// Counts a failed attempt, and logs the wait. None when the failure stands.
    [[nodiscard]] std::optional<Wait> afterFailure(const ApiException& failure);
    [[nodiscard]] Clock& clock() const { return _clock; }

private:
    QString _jitterKey;
    Clock& _clock;
    Random& _random;
    Duration _startedAt;
    int _attempt = 0;
    int _unansweredRetries = 0;
};

template <std::invocable Operation>
std::invoke_result_t<Operation> retryNativeLoginAdmission(LoginAdmission admission, Operation operation) {
    while (true) {
        const auto attempt = operation();
        std::optional<LoginAdmission::Wait> wait;
        try {
            co_return co_await attempt;
        } catch (const ApiException& failure) {
            wait = admission.afterFailure(failure);
        }
        if (wait) {
            co_await admission.clock().delay(wait->duration);
        }
        if (!wait || wait->isLast) {
            // Throws the attempt's failure.
            co_return attempt.result();
        }
    }
}

} // namespace quorvia
