#pragma once

#include "base/clock.h"
#include "core/network/kiv_socket.h"
#include "core/network/network_error.h"
#include "core/network/socket/frame_codec.h"
#include "core/network/socket/opening_handshake.h"

#include <QByteArray>
#include <QSslSocket>

#include <memory>
#include <optional>

namespace quorvia {

/// A WebSocket over a TCP or TLS connection of its own.
class IoKivSocket final : public KivSocket, public std::enable_shared_from_this<IoKivSocket> {
public:
    IoKivSocket(QUrl uri, HttpHeaders headers);
    ~IoKivSocket() override;

    Task<> open(const SocketOptions& options);

    Task<std::optional<SocketFrame>> nextFrame() override;
    void add(const QString& text) override;
    Task<> close(std::optional<int> code, QString reason) override;

    ReadyState readyState() const override { return _state; }
    /// Whether any socket waits for the server to answer its close frame, which the end of the program lets finish.
    [[nodiscard]] static bool anyClosing() { return _closingCount > 0; }
    std::optional<int> closeCode() const override;
    std::optional<QString> closeReason() const override;
    void setPingInterval(std::optional<Duration> interval) override;

private:
    void _receive();
    bool _completeHandshake();
    void _connectionFailed(QAbstractSocket::SocketError error);
    void _ping();
    void _sendQueued();
    void _serveReader();
    void _end(std::optional<NetworkError> failure = std::nullopt);

    QUrl _uri;
    OpeningHandshake _handshake;
    FrameCodec _codec;
    QSslSocket _connection;
    QByteArray _received;
    ReadyState _state = ReadyState::connecting;
    bool _certificateRejected = false;
    bool _upgradeRequested = false; ///< The connection is up, and for wss encrypted, so the opening request went out.
    std::optional<NetworkError> _failure;

    Timer _deadline; ///< Of the opening, and later of the closing.
    Timer _pingTimer;
    Completer<> _opened;
    Completer<> _closed;
    std::optional<Completer<std::optional<SocketFrame>>> _reader;

    static inline int _closingCount = 0;
};

} // namespace quorvia
