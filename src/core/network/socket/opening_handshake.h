#pragma once

#include "core/network/http_headers.h"

#include <QByteArray>
#include <QUrl>

namespace quorvia {

class Random;

/// The HTTP exchange with which a WebSocket opens.
class OpeningHandshake {
public:
    /// Throws `Error` for a header that holds a line break.
    OpeningHandshake(const QUrl& uri, HttpHeaders headers, Random& random);

    [[nodiscard]] const QByteArray& request() const { return _request; }

    /// Takes the server's reply off the front of what has arrived, leaving the frames that came with it.
    /// False while the reply is incomplete. Throws `NetworkError` unless it accepts this very request.
    bool consumeReply(QByteArray& received) const;

private:
    QByteArray _key;
    QByteArray _request;
};

} // namespace quorvia
