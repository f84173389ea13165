#pragma once

#include "base/date_time.h"
#include "base/error_hook.h"
#include "base/json.h"

#include <QString>

#include <optional>

namespace quorvia {

/// What an API failure carries besides its message.
struct ApiFailureDetails {
    bool recoverable = false;   ///< The failure is transient, so the call may be tried again.
    std::optional<qint64> code; ///< The server's `code` or `errorCode`.
    Json data;                  ///< The reply's `data` member.
    std::optional<int> statusCode;
    std::optional<Duration> retryAfter; ///< The delay that the server asked for.
};

/// The failure of an API call. Its message is meant for the user:
///
///     throw ApiException(u"群组不存在"_s);
///     throw ApiException(u"服务器繁忙"_s, {.recoverable = true, .statusCode = 429});
class ApiException : public Error, public ApiFailureDetails {
public:
    /// The server's code for "too many clients at once", which comes with status 503.
    static constexpr int kAdmissionBusyCode = 42901;

    explicit ApiException(const QString& message, ApiFailureDetails details = {});

    /// "服务器连接失败，正在尝试重新连接", recoverable.
    [[nodiscard]] static ApiException connectionFailure();
    /// "服务器繁忙，正在排队重试", recoverable, with status 429.
    [[nodiscard]] static ApiException rateLimited(Duration retryAfter);

    /// The server asked the client to hold back: status 429, or admission busy with a delay.
    [[nodiscard]] bool isThrottled() const;
};

/// The sign-in is no longer valid. Never recoverable; code and status are 401.
class AuthExpiredException : public ApiException {
public:
    AuthExpiredException();
    explicit AuthExpiredException(const QString& message);
};

} // namespace quorvia
