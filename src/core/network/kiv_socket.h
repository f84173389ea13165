#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "core/network/http_headers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>

namespace quorvia {

class Clock;
class HttpClient;

/// A whole received message: the text of a text frame or the bytes of a binary one.
using SocketFrame = std::variant<QString, QByteArray>;

/// An open WebSocket. Dropping the last reference cuts the connection and ends the stream.
class KivSocket {
public:
    enum class ReadyState { connecting, open, closing, closed };

    virtual ~KivSocket() = default;

    /// The next frame in arrival order, for one reader; frames wait until they are asked for. None once the socket
    /// is closed. Fails with `NetworkError`, after the frames that came before, if the connection failed.
    virtual Task<std::optional<SocketFrame>> nextFrame() = 0;

    /// Queues a text frame. Throws `NetworkError` unless the socket is open.
    virtual void add(const QString& text) = 0;

    /// Sends a close frame and ends when the socket is closed, after five seconds at most. Never fails, and runs to
    /// its end even if the socket is dropped.
    virtual Task<> close(std::optional<int> code = std::nullopt, QString reason = {}) = 0;

    [[nodiscard]] virtual ReadyState readyState() const = 0;
    /// The code and the reason of the peer's close frame; none before it.
    [[nodiscard]] virtual std::optional<int> closeCode() const = 0;
    [[nodiscard]] virtual std::optional<QString> closeReason() const = 0;

    /// Pings at this interval and fails the connection when a ping stays unanswered until the next. Off at first.
    virtual void setPingInterval(std::optional<Duration> interval) = 0;
};

struct SocketOptions {
    std::shared_ptr<HttpClient> customClient; ///< Lends its trust; without one the platform's roots count.
    std::optional<Duration> timeout;          ///< For the opening, which is abandoned when it runs out.
};

/// Opens a ws or wss address, sending the headers with the opening handshake. Fails with `NetworkError`, whose
/// `statusCode` is the server's if it answered with an ordinary HTTP reply.
Task<std::shared_ptr<KivSocket>> connectKivSocket(QUrl uri, HttpHeaders headers, SocketOptions options = {});

} // namespace quorvia
