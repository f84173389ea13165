/*
 * Checks the address before creating a socket, then waits for its opening to finish, so a failed
 * opening reaches the caller as an exception and not as a half-open socket.
 */
#include "core/network/kiv_socket.h"

#include "base/text.h"
#include "core/network/socket/io_kiv_socket.h"
#include "core/network/transport_url.h"

namespace quorvia {

Task<std::shared_ptr<KivSocket>> connectKivSocket(QUrl uri, HttpHeaders headers, SocketOptions options) {
    if (!isReachable(uri, KivTransportUrlKind::websocket)) {
        throw NetworkError(NetworkError::Kind::webSocket, u"the address is not a ws or wss address"_s);
    }
    const auto socket = std::make_shared<IoKivSocket>(std::move(uri), std::move(headers));
    co_await socket->open(options);
    co_return socket;
}

} // namespace quorvia
