#pragma once

#include "standin/http/request.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QTcpSocket;
class QWebSocket;

namespace standin {

struct SocketMessage {
    QByteArray bytes;
    bool isText = false;
};

/// The server's end of a WebSocket. It outlives its connection, so that a test can look at what happened.
class Socket final : public QObject {
    Q_OBJECT

public:
    /// Answers the opening handshake, which is still unread in `transport`.
    Socket(QTcpSocket* transport, Request request, bool recording);
    ~Socket() override;

    /// The opening handshake.
    [[nodiscard]] const Request& request() const { return _request; }
    [[nodiscard]] bool isOpen() const { return _isOpen; }
    [[nodiscard]] const QList<SocketMessage>& received() const { return _received; }
    [[nodiscard]] const QByteArrayList& pongs() const { return _pongs; }
    /// Of the close frame, from whichever side sent it.
    [[nodiscard]] int closeCode() const;
    [[nodiscard]] QString closeReason() const;

    void sendText(const QString& text) { _send({text.toUtf8(), true}); }
    void sendBinary(const QByteArray& bytes) { _send({bytes, false}); }
    /// Writes past the framing, for frames that no sound server would send.
    void sendRaw(const QByteArray& bytes);
    void ping(const QByteArray& payload = {});
    /// Longer messages are sent in fragments.
    void setFragmentSize(int bytes);

    /// Keeps outgoing messages back until `release`.
    void hold();
    void release();
    /// Lets the held messages go after `rearrange` has reordered, repeated or dropped them.
    void release(const std::function<void(QList<SocketMessage>&)>& rearrange);
    void close(int code = 1000, const QString& reason = {});
    /// Drops the connection without a close frame.
    void cut();
    /// Reads nothing more, the client's close frame included, as a server that hangs. Its answer never comes.
    void stopReading();

signals:
    void opened();
    void messageReceived(const standin::SocketMessage& message);
    void closed();

private:
    void _adopt(QWebSocket* socket);
    void _send(const SocketMessage& message);
    void _receive(const SocketMessage& message);
    void _markClosed();

    Request _request;
    bool _recording;
    QPointer<QTcpSocket> _transport;
    QWebSocket* _socket = nullptr;
    bool _isOpen = false;
    QList<SocketMessage> _received;
    QByteArrayList _pongs;
    std::optional<QList<SocketMessage>> _held;
};

} // namespace standin
