#pragma once

#include "base/date_time.h"
#include "core/network/http_headers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace quorvia {

enum class HttpMethod { get, post };

/// The first `size` bytes of a file, read while they are sent.
struct FileContent {
    QString path;
    qint64 size = 0;
};

/// A request's body: its segments one after the other.
using HttpBodySegment = std::variant<QByteArray, FileContent>;
using HttpBody = std::vector<HttpBodySegment>;

/// Limits that end a request with a `NetworkError` of the kind `timeout`. One that is not set does not apply.
struct HttpTimeouts {
    std::optional<Duration> head;    ///< From the start until the reply's status and headers.
    std::optional<Duration> total;   ///< From the start until the end of the reply's body.
    std::optional<Duration> gap;     ///< Between two chunks of the reply's body.
    std::optional<Duration> connect; ///< From opening a new connection until the request is on its way.
};

/// Receives a fraction from 0.0 to 1.0.
using ProgressHandler = std::function<void(double)>;

struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    QUrl url;
    HttpHeaders headers;
    HttpBody body;
    HttpTimeouts timeouts;
    /// Follows up to five redirects of a GET, and a 303 of a POST. The cookie stays with its origin.
    bool followRedirects = true;
    ProgressHandler onUploadProgress;
    /// A stop abandons the request at once, with its connection, and it fails with `Cancelled`.
    std::stop_token stop;
};

/// A reply's status and headers. Several Set-Cookie headers are one value, joined by line feeds.
struct HttpHead {
    int statusCode = 0;
    HttpHeaders headers;

    /// The status is 200 to 299.
    [[nodiscard]] bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

/// A whole reply, of any status.
struct HttpReply : HttpHead {
    QByteArray body;
};

} // namespace quorvia
