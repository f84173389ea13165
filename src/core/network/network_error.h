#pragma once

#include "base/error_hook.h"

#include <QString>

#include <exception>
#include <optional>

namespace quorvia {

/// A failure of the transport: no usable reply arrived. Every kind counts as recoverable.
/// The message never holds an address's path or query, so it is safe to log and to show.
class NetworkError : public Error {
public:
    enum class Kind {
        socket, ///< Name lookup, connecting, or a connection that broke.
        timeout,
        handshake,   ///< TLS failed for another reason than trust.
        certificate, ///< The server's certificate could not be verified.
        http,        ///< A malformed reply, or redirects that lead nowhere.
        webSocket,   ///< The peer broke the protocol.
        upgrade,     ///< The server refused the upgrade to a WebSocket, or gave no valid reply to it.
    };

    /// A refused upgrade's detail is a sentence for the user, and is the whole message.
    NetworkError(Kind kind, const QString& detail, std::optional<int> statusCode = std::nullopt);

    Kind kind;
    std::optional<int> statusCode; ///< The HTTP status with which a WebSocket upgrade was refused.
};

/// A short, stable name of a failure's kind, such as "SocketException", for logs and route reports.
[[nodiscard]] QString failureTypeName(const std::exception& failure);

} // namespace quorvia
