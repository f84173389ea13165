#pragma once

#include "standin/http/multipart_reader.h"
#include "standin/http/reply.h"
#include "standin/http/request.h"

#include <QObject>

#include <functional>
#include <optional>

class QTcpSocket;

namespace standin {

/// One HTTP/1.1 connection: a request is read, answered, and then the next is read. It deletes itself once closed.
class Connection final : public QObject {
public:
    using Receiver = std::function<void(Connection&, Request)>;

    /// Stops the body after so many bytes, and calls `reached` once those have left.
    struct Pause {
        qint64 offset = 0;
        std::function<void()> reached;
    };

    Connection(QTcpSocket* socket, Receiver receiver, QObject* parent);

    void send(Reply reply, std::optional<Pause> pause = {});
    void resume();
    void cut();
    /// Gives up the socket, with the opening handshake of its WebSocket still unread. Null once the peer has left.
    [[nodiscard]] QTcpSocket* takeSocket();

private:
    void _read();
    bool _readHead();
    void _readBody();
    void _write();
    void _refuse();

    QTcpSocket* _socket;
    Receiver _receiver;

    std::optional<Request> _request;
    std::optional<MultipartReader> _multipart;
    qint64 _unread = 0;
    bool _answering = false;
    bool _isLast = false;

    std::optional<Reply> _reply;
    std::optional<Pause> _pause;
    qint64 _written = 0;
};

} // namespace standin
