#pragma once

#include "base/date_time.h"
#include "base/error_hook.h"

#include <exception>
#include <optional>

namespace quorvia {

/// The sign-in needs the approval of this new device.
class DeviceApprovalRequiredException : public Error {
public:
    DeviceApprovalRequiredException(QString requestNo, qint64 expiresInSeconds);

    QString requestNo;
    qint64 expiresInSeconds;
};

class ClientConfigurationUnavailableException : public Error {
public:
    /// Null when the server answered with nothing.
    explicit ClientConfigurationUnavailableException(std::exception_ptr cause = nullptr);

    /// The delay that the server asked for.
    [[nodiscard]] std::optional<Duration> retryAfter() const;

    std::exception_ptr cause;
};

/// What the sign-in and registration screens show for a server's message.
[[nodiscard]] QString authUiErrorMessage(const QString& message, const QString& fallback);
/// The same for any failure. One that is not worded for the user shows the fallback.
[[nodiscard]] QString authErrorMessage(const std::exception& failure, const QString& fallback);

} // namespace quorvia
