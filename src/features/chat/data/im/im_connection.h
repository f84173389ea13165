#pragma once

#include "base/clock.h"
#include "core/network/http_headers.h"
#include "features/chat/data/im/im_packet.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvia {

/// One socket to the IM server, from its opening to its end. It knows nothing of routes or of other sockets.
class ImConnection : public std::enable_shared_from_this<ImConnection> {
public:
    using PacketHandler = std::function<void(const ImPacket&)>;

    /// Tries the certificate fall-back when the server's certificate is not trusted.
    static Task<std::shared_ptr<ImConnection>> open(QUrl url, HttpHeaders headers, int generation, Clock* clock);

    ImConnection(std::shared_ptr<KivSocket> socket, int generation, Clock& clock);

    /// Ends with the server's handshake packet, keeping what arrives before it for `listen`.
    Task<> handshake();

    /// Hands over the kept packets at once and later ones as they come, until the socket ends or is closed.
    /// Answers the text of the failure that ended it, which may be the handler's.
    Task<std::optional<QString>> listen(PacketHandler onPacket);

    void startHeartbeat(Duration interval, std::function<void()> beat);
    void send(const ImPacket& packet);

    /// From now on nothing is handed over. What was sent before still reaches the wire.
    void close(std::optional<int> code = std::nullopt, const QString& reason = {});

    [[nodiscard]] bool isOpen() const;
    /// The generation and how the peer closed, for the log.
    [[nodiscard]] Json closeDetails() const;

private:
    [[nodiscard]] std::optional<ImPacket> _read(const SocketFrame& frame) const;

    std::shared_ptr<KivSocket> _socket;
    int _generation;
    Timer _heartbeatTimer;
    std::vector<ImPacket> _earlyPackets;
    bool _closed = false;
};

} // namespace quorvia
