#include "core/network/api_exception.h"

#include "core/network/api_errors.h"

namespace quorvia {

ApiException::ApiException(const QString& message, ApiFailureDetails details)
    : Error(message), ApiFailureDetails(std::move(details)) {}

ApiException ApiException::connectionFailure() {
    return ApiException(kConnectionFailureMessage.toString(), {.recoverable = true});
}

ApiException ApiException::rateLimited(Duration retryAfter) {
    return ApiException(kServerBusyMessage.toString(),
                        {.recoverable = true, .statusCode = 429, .retryAfter = retryAfter});
}

bool ApiException::isThrottled() const {
    return statusCode == 429 || (statusCode == 503 && code == kAdmissionBusyCode && retryAfter);
}

AuthExpiredException::AuthExpiredException() : AuthExpiredException(kAuthExpiredMessage.toString()) {}

AuthExpiredException::AuthExpiredException(const QString& message)
    : ApiException(message, {.code = 401, .statusCode = 401}) {}

} // namespace quorvia
