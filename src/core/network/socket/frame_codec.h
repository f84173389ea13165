#pragma once

#include "core/network/kiv_socket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <optional>

struct wslay_event_context;

namespace quorvia {

class Random;

/// The client's side of WebSocket framing, from bytes to bytes. It joins fragments, and answers pings, the peer's
/// close frame and violations of the protocol by itself.
class FrameCodec {
public:
    struct PeerClose {
        int code = 0;
        QString reason;
    };

    explicit FrameCodec(Random& random);
    FrameCodec(const FrameCodec&) = delete;
    FrameCodec& operator=(const FrameCodec&) = delete;
    ~FrameCodec();

    /// False if the peer broke the protocol; the messages before that are kept.
    [[nodiscard]] bool receive(QByteArrayView bytes);
    [[nodiscard]] std::optional<SocketFrame> takeMessage();
    [[nodiscard]] const std::optional<PeerClose>& peerClose() const { return _peerClose; }
    [[nodiscard]] bool awaitsPong() const { return _awaitsPong; }

    void queueText(const QString& text);
    void queuePing();
    void queueClose(std::optional<int> code, const QString& reason);
    /// The bytes of everything queued.
    [[nodiscard]] QByteArray takeOutput();

private:
    struct Callbacks;

    Random& _random;
    wslay_event_context* _context = nullptr;
    QByteArrayView _input;
    QByteArray _output;
    std::deque<SocketFrame> _messages;
    std::optional<PeerClose> _peerClose;
    bool _awaitsPong = false;
};

} // namespace quorvia
