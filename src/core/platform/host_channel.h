#pragma once

#include "base/error_hook.h"
#include "base/task.h"
#include "host_api/host_api.h"

#include <QString>

#include <optional>
#include <variant>

namespace quorvia {

/// The host has no handler for a call, or there is no host.
class MissingHostHandlerException : public Error {
public:
    MissingHostHandlerException(const QString& channel, const QString& method);
};

/// The host answered a call with an error. The application's own desktop services fail with it too.
class HostCallException : public Error {
public:
    HostCallException(QString code, const QString& message);

    [[nodiscard]] const QString& code() const { return _code; }

private:
    QString _code;
};

/// Routes the application's host calls to a messenger for as long as it lives.
class HostConnection {
public:
    explicit HostConnection(host_api::Messenger& messenger);
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;
    ~HostConnection();

private:
    host_api::Messenger* _previous;
};

/// Waits for the host's answer without a time limit. Fails with `MissingHostHandlerException` or `HostCallException`.
Task<host_api::Value> callHost(QStringView channel, host_api::MethodCall call);

/// Like `callHost`, but either of its two failures gives a null answer.
Task<host_api::Value> callHostBestEffort(QStringView channel, host_api::MethodCall call);

/// The host's answer if it has the kind `T`.
template <class T>
[[nodiscard]] std::optional<T> hostValueAs(const host_api::Value& value) {
    const T* held = std::get_if<T>(&value);
    return held ? std::optional(*held) : std::nullopt;
}

} // namespace quorvia
