/*
 * Turns an accepted TCP connection into the server's end of a WebSocket: a private
 * QWebSocketServer performs the handshake, and `_adopt` takes over the resulting QWebSocket.
 * Outgoing messages pass through `_send`, which drops them unless the socket is open and queues
 * them while `_held` has a value; incoming ones pass through `_receive`. The different ways in
 * which a connection ends meet in `_markClosed`.
 */
#include "standin/http/socket.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace standin {

Socket::Socket(QTcpSocket* transport, Request request, bool recording)
    : _request(std::move(request)), _recording(recording), _transport(transport) {
    transport->setParent(this);
    // TLS, where there is any, is the transport's business.
    auto* handshaker = new QWebSocketServer("standin", QWebSocketServer::NonSecureMode, this);
    // Connected before `handleConnection`, which may finish the handshake before it returns.
    connect(handshaker, &QWebSocketServer::newConnection, this,
            [this, handshaker] { _adopt(handshaker->nextPendingConnection()); });
    handshaker->handleConnection(transport);
}

Socket::~Socket() {
    // Severed first, since the abort below could otherwise reach `_markClosed` and emit `closed`
    // from a half-destroyed object.
    if (_socket) {
        _socket->disconnect(this);
    }
    if (_transport) {
        _transport->abort();
    }
    delete _socket;
}

int Socket::closeCode() const {
    return _socket ? _socket->closeCode() : 0;
}

QString Socket::closeReason() const {
    return _socket ? _socket->closeReason() : QString();
}

// Neither this nor `ping` looks at `_held`, so both overtake messages that are held back.
void Socket::sendRaw(const QByteArray& bytes) {
    if (_isOpen) {
        _transport->write(bytes);
    }
}

void Socket::ping(const QByteArray& payload) {
    if (_isOpen) {
        _socket->ping(payload);
    }
}

void Socket::setFragmentSize(int bytes) {
    if (_isOpen) {
        _socket->setOutgoingFrameSize(bytes);
    }
}

void Socket::hold() {
    if (!_held) {
        _held.emplace();
    }
}

void Socket::release() {
    // The queue is emptied before the loop; with `_held` still set, `_send` would append each
    // message to it again.
    for (const SocketMessage& message : std::exchange(_held, std::nullopt).value_or(QList<SocketMessage>())) {
        _send(message);
    }
}

void Socket::release(const std::function<void(QList<SocketMessage>&)>& rearrange) {
    QList<SocketMessage> held = std::exchange(_held, std::nullopt).value_or(QList<SocketMessage>());
    rearrange(held);
    for (const SocketMessage& message : held) {
        _send(message);
    }
}

void Socket::close(int code, const QString& reason) {
    if (_isOpen) {
        _socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
        // Counts as closed at once, without waiting for the client's close frame; the later
        // `disconnected` then emits nothing more.
        _markClosed();
    }
}

void Socket::cut() {
    if (_transport) {
        _transport->abort();
    }
    _markClosed();
}

void Socket::stopReading() {
    if (_transport && _socket) {
        QObject::disconnect(_transport, &QIODevice::readyRead, _socket, nullptr);
    }
}

void Socket::_adopt(QWebSocket* socket) {
    _socket = socket;
    // Set before `opened`, so that its handlers can already send.
    _isOpen = true;
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { _receive({text.toUtf8(), true}); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& bytes) { _receive({bytes, false}); });
    connect(socket, &QWebSocket::pong, this, [this](quint64, const QByteArray& payload) { _pongs.append(payload); });
    connect(socket, &QWebSocket::disconnected, this, &Socket::_markClosed);
    emit opened();
}

void Socket::_send(const SocketMessage& message) {
    if (!_isOpen) {
        return;
    }
    if (_held) {
        _held->append(message);
    } else if (message.isText) {
        _socket->sendTextMessage(QString::fromUtf8(message.bytes));
    } else {
        _socket->sendBinaryMessage(message.bytes);
    }
}

void Socket::_receive(const SocketMessage& message) {
    if (_recording) {
        _received.append(message);
    }
    emit messageReceived(message);
}

// Only the change from open to closed emits, so `cut`, whose abort may already have led here,
// still gives one signal.
void Socket::_markClosed() {
    if (std::exchange(_isOpen, false)) {
        emit closed();
    }
}

} // namespace standin
