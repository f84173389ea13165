/*
 * Runs a client WebSocket over one QSslSocket, driven by the connection's signals and two timers.
 * open() connects and hands over the upgrade request. Arriving bytes go to the handshake until it
 * accepts the reply and from then on to the codec, whose answers are written back and whose
 * messages go to the waiting reader. The state moves from connecting to open, perhaps through
 * closing, to closed, which _end() alone sets while it settles the waiting tasks.
 */
#include "core/network/socket/io_kiv_socket.h"

#include "base/random.h"
#include "base/text.h"
#include "core/network/http_client.h"
#include "core/network/transport_url.h"

#include <QSslConfiguration>

namespace quorvia {
namespace {

using Kind = NetworkError::Kind;

/// A server that does not answer the close frame at once will not answer it, and the end must stay quick.
constexpr Duration kClosingTimeout = 1s;

// The certificate flag is tested first because Qt reports a rejected certificate as a plain
// handshake failure. WindowsBootstrapTrust reacts to Kind::certificate only, so the distinction
// must survive here.
NetworkError failureOf(QAbstractSocket::SocketError error, bool certificateRejected) {
    if (certificateRejected) {
        return {Kind::certificate, u"certificate verification failed"_s};
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {Kind::socket, u"connection refused"_s};
    case QAbstractSocket::HostNotFoundError:
        return {Kind::socket, u"failed host lookup"_s};
    case QAbstractSocket::RemoteHostClosedError:
        return {Kind::socket, u"connection closed"_s};
    case QAbstractSocket::SocketTimeoutError:
        return {Kind::timeout, u"connection timed out"_s};
    case QAbstractSocket::SslHandshakeFailedError:
        return {Kind::handshake, u"TLS handshake failed"_s};
    default:
        return {Kind::socket, u"connection failed with error %1"_s.arg(error)};
    }
}

} // namespace

IoKivSocket::IoKivSocket(QUrl uri, HttpHeaders headers)
    : _uri(std::move(uri)), _handshake(_uri, std::move(headers), Random::current()), _codec(Random::current()) {
    QObject::connect(&_connection, &QSslSocket::readyRead, [this] { _receive(); });
    // Nothing ignores the errors here, so the socket gives up by itself and errorOccurred follows.
    // This handler only notes the cause for failureOf().
    QObject::connect(&_connection, &QSslSocket::sslErrors, [this] { _certificateRejected = true; });
    QObject::connect(&_connection, &QSslSocket::errorOccurred,
                     [this](QAbstractSocket::SocketError error) { _connectionFailed(error); });
    QObject::connect(&_connection, &QSslSocket::connected, [this] {
        _connection.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // For ws the request leaves as soon as TCP is up. For wss it still waits for encryption,
        // so the flag stays false until the encrypted signal.
        _upgradeRequested = _uri.scheme() != u"wss";
    });
    QObject::connect(&_connection, &QSslSocket::encrypted, [this] { _upgradeRequested = true; });
}

IoKivSocket::~IoKivSocket() {
    // A socket destroyed while closing never reaches _end(), so its share of the static count is
    // given back here. Otherwise anyClosing() would stay true for good.
    if (_state == ReadyState::closing) {
        --_closingCount;
    }
    // Aborting emits signals, and their handlers must not run on an object that is being
    // destroyed.
    _connection.disconnect();
    _connection.abort();
    if (_reader) {
        _reader->complete(std::nullopt);
    }
}

Task<> IoKivSocket::open(const SocketOptions& options) {
    if (options.timeout) {
        // One deadline covers the lookup, the connection, TLS and the upgrade reply.
        // _completeHandshake() stops it.
        _deadline.start(*options.timeout, [this] { _end(NetworkError(Kind::timeout, u"operation timed out"_s)); });
    }
    const auto port = static_cast<quint16>(effectivePort(_uri));
    if (_uri.scheme() == u"wss") {
        _connection.setSslConfiguration(options.customClient ? options.customClient->tlsConfiguration()
                                                             : HttpClient::tlsConfigurationFor({}));
        _connection.connectToHostEncrypted(_uri.host(), port);
    } else {
        _connection.connectToHost(_uri.host(), port);
    }
    // The connection holds this back until it is up and, for wss, until the server is verified.
    _connection.write(_handshake.request());
    return _opened.task();
}

Task<std::optional<SocketFrame>> IoKivSocket::nextFrame() {
    if (!_reader) {
        _reader.emplace();
    }
    // The task is taken before serving, because _serveReader() resets _reader when a message is
    // already there. A call made while another still waits shares its completer.
    const Task<std::optional<SocketFrame>> frame = _reader->task();
    _serveReader();
    return frame;
}

void IoKivSocket::add(const QString& text) {
    if (_state != ReadyState::open) {
        throw NetworkError(Kind::webSocket, u"the socket is not open"_s);
    }
    _codec.queueText(text);
    _sendQueued();
}

Task<> IoKivSocket::close(std::optional<int> code, QString reason) {
    // Only the first call on an open socket sends a close frame. Any other call just waits for the
    // end. Leaving the open state also makes add() throw from here on.
    if (_state == ReadyState::open) {
        _state = ReadyState::closing;
        ++_closingCount;
        _pingTimer.stop();
        // Running out of time here ends the socket without a failure, so an unanswered close frame
        // counts as an ordinary end.
        _deadline.start(kClosingTimeout, [this] { _end(); });
        _codec.queueClose(code, reason);
        _sendQueued();
    }
    co_await _closed.task();
}

std::optional<int> IoKivSocket::closeCode() const {
    const auto& close = _codec.peerClose();
    return close ? std::optional(close->code) : std::nullopt;
}

std::optional<QString> IoKivSocket::closeReason() const {
    const auto& close = _codec.peerClose();
    return close ? std::optional(close->reason) : std::nullopt;
}

void IoKivSocket::setPingInterval(std::optional<Duration> interval) {
    // An interval given before the socket is open is not remembered, so this must be called after
    // open() has completed.
    if (interval && _state == ReadyState::open) {
        _pingTimer.startPeriodic(*interval, [this] { _ping(); });
    } else {
        _pingTimer.stop();
    }
}

void IoKivSocket::_receive() {
    if (_state == ReadyState::closed) {
        return;
    }
    _received += _connection.readAll();
    if (_state == ReadyState::connecting && !_completeHandshake()) {
        return;
    }
    // After the handshake the buffer holds whatever frames came in the same read as the reply.
    // Emptying it here hands each byte to the codec once.
    const bool sound = _codec.receive(std::exchange(_received, {}));
    // The codec's answer, such as its own close frame, has to be written before _end()
    // disconnects.
    _sendQueued();
    if (!sound) {
        _end(NetworkError(Kind::webSocket, u"the server broke the protocol"_s));
    } else if (_codec.peerClose()) {
        _end();
    }
    _serveReader();
}

bool IoKivSocket::_completeHandshake() {
    try {
        if (!_handshake.consumeReply(_received)) {
            return false;
        }
    } catch (const NetworkError& refusal) {
        // False therefore has two meanings for _receive(): the reply is incomplete, or it was
        // refused and the socket is already closed.
        _end(refusal);
        return false;
    }
    // The state changes before the task completes, so that whoever waited for open() can call
    // add() at once.
    _state = ReadyState::open;
    _deadline.stop();
    _opened.complete();
    return true;
}

void IoKivSocket::_connectionFailed(QAbstractSocket::SocketError error) {
    // Unread bytes may hold the last messages, a close frame or the upgrade reply. If _receive()
    // ends the socket with them, the _end() calls below do nothing.
    if (_connection.bytesAvailable() > 0) {
        _receive();
    }
    const bool simplyEnded = _state == ReadyState::closing ||
                             (_state == ReadyState::open && error == QAbstractSocket::RemoteHostClosedError);
    if (simplyEnded) {
        // A server that takes the request and hangs up without a single byte is reported as
        // Kind::upgrade. With part of a reply received, or before the request went out, the error
        // goes through failureOf() instead.
        _end();
    } else if (_state == ReadyState::connecting && _upgradeRequested && _received.isEmpty() &&
               error == QAbstractSocket::RemoteHostClosedError) {
        _end(NetworkError(Kind::upgrade, u"服务器没有应答连接升级便关闭了连接"_s));
    } else {
        _end(failureOf(error, _certificateRejected));
    }
}

void IoKivSocket::_ping() {
    // The interval is also the time allowed for an answer: at 20 s, a ping sent at 0:20 ends the
    // socket at 0:40 if its pong is still awaited.
    if (_codec.awaitsPong()) {
        _end(NetworkError(Kind::timeout, u"a ping was not answered"_s));
        return;
    }
    _codec.queuePing();
    _sendQueued();
}

void IoKivSocket::_sendQueued() {
    if (const QByteArray output = _codec.takeOutput(); !output.isEmpty() && _connection.isWritable()) {
        _connection.write(output);
    }
}

void IoKivSocket::_serveReader() {
    if (!_reader) {
        return;
    }
    // Messages come before the end. If a socket fails with two messages left, the next two calls
    // of nextFrame() get them and the third gets the failure, or nothing after an ordinary end.
    std::optional<SocketFrame> frame = _codec.takeMessage();
    if (!frame && _state != ReadyState::closed) {
        return;
    }
    if (!frame && _failure) {
        _reader->fail(*_failure);
    } else {
        _reader->complete(std::move(frame));
    }
    _reader.reset();
}

void IoKivSocket::_end(std::optional<NetworkError> failure) {
    // The first call wins: a late socket error after a timeout neither replaces the failure nor
    // lowers the count twice.
    const ReadyState before = std::exchange(_state, ReadyState::closed);
    if (before == ReadyState::closed) {
        return;
    }
    if (before == ReadyState::closing) {
        --_closingCount;
    }
    _failure = std::move(failure);
    _deadline.stop();
    _pingTimer.stop();
    if (before == ReadyState::connecting && _failure) {
        _opened.fail(*_failure);
    } else {
        // Our answer to the peer's close frame leaves before the owner can drop the socket.
        _connection.flush();
        _connection.disconnectFromHost();
    }
    _closed.complete();
    // This comes last because the reader is told of the end only once the state is closed and
    // _failure is set.
    _serveReader();
}

} // namespace quorvia
