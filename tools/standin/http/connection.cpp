#include "standin/http/connection.h"

#include <QTcpSocket>

#include <algorithm>

namespace standin {
namespace {

constexpr qint64 kLargestHead = 64 * 1024;
constexpr qint64 kSlice = 256 * 1024;

} // namespace

Connection::Connection(QTcpSocket* socket, Receiver receiver, QObject* parent)
    : QObject(parent), _socket(socket), _receiver(std::move(receiver)) {
    socket->setParent(this);
    socket->setReadBufferSize(kSlice);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::_read);
    connect(socket, &QTcpSocket::bytesWritten, this, &Connection::_write);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void Connection::send(Reply reply, std::optional<Pause> pause) {
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    _socket->write(reply.head());
    _reply = std::move(reply);
    _pause = std::move(pause);
    _written = 0;
    _write();
}

void Connection::resume() {
    _pause.reset();
    _write();
}

void Connection::cut() {
    _reply.reset();
    if (_socket) {
        _socket->abort();
    }
    deleteLater();
}

QTcpSocket* Connection::takeSocket() {
    deleteLater();
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState) {
        return nullptr;
    }
    _socket->disconnect(this);
    _socket->setReadBufferSize(0);
    return std::exchange(_socket, nullptr);
}

void Connection::_read() {
    if (_socket && !_answering && (_request || _readHead())) {
        _readBody();
    }
}

bool Connection::_readHead() {
    const QByteArray arrived = _socket->peek(kLargestHead);
    const qsizetype end = arrived.indexOf("\r\n\r\n");
    if (end < 0 && arrived.size() < kLargestHead) {
        return false;
    }
    _request = end < 0 ? std::nullopt : Request::fromHead(arrived.first(end));
    _unread = _request ? _request->header("content-length").toLongLong() : 0;
    if (!_request || _unread < 0 || _request->headers.contains("transfer-encoding")) {
        _refuse();
        return false;
    }
    _isLast = _request->wantsWebSocket() || _request->header("connection").toLower() == "close";
    _multipart = MultipartReader::forContentType(_request->header("content-type"));
    if (!_request->wantsWebSocket()) {
        _socket->skip(end + 4);
    }
    return true;
}

void Connection::_readBody() {
    const QByteArray bytes = _socket->read(std::min(_unread, _socket->bytesAvailable()));
    _unread -= bytes.size();
    if (_multipart) {
        _multipart->feed(bytes, *_request);
    } else {
        _request->body.append(bytes);
    }
    if (_unread > 0) {
        return;
    }
    if (_multipart && !_multipart->isComplete()) {
        _refuse();
        return;
    }
    Request request = *std::exchange(_request, std::nullopt);
    if (request.header("content-type").startsWith("application/x-www-form-urlencoded")) {
        request.form = Fields::decodeForm(request.body.bytes());
    }
    _answering = true;
    _receiver(*this, std::move(request));
}

void Connection::_write() {
    if (!_reply) {
        return;
    }
    const qint64 end = _pause ? std::min(_pause->offset, _reply->body.size()) : _reply->body.size();
    while (_written < end && _socket->bytesToWrite() < kSlice) {
        const QByteArray slice = _reply->body.read(_written, std::min(kSlice, end - _written));
        _socket->write(_reply->chunked ? QByteArray::number(slice.size(), 16) + "\r\n" + slice + "\r\n" : slice);
        _written += slice.size();
    }
    if (_written < end) {
        return;
    }
    if (_pause) {
        if (_socket->bytesToWrite() == 0 && _pause->reached) {
            QMetaObject::invokeMethod(this, std::exchange(_pause->reached, nullptr), Qt::QueuedConnection);
        }
        return;
    }
    if (std::exchange(_reply, std::nullopt)->chunked) {
        _socket->write("0\r\n\r\n");
    }
    if (_isLast) {
        _socket->disconnectFromHost();
    } else {
        _answering = false;
        QMetaObject::invokeMethod(this, &Connection::_read, Qt::QueuedConnection);
    }
}

void Connection::_refuse() {
    _answering = _isLast = true;
    send(Reply::raw(400, "Bad Request", "text/plain"));
}

} // namespace standin
