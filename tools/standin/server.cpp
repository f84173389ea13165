/*
 * Ties listeners, router, scripts and WebSockets together around one world. A request arrives in
 * `_receive` and goes to the first script that takes it, or else straight to the router; `_play`
 * leads it through the script's stages, and `_deliver` sends the reply or turns the connection
 * into a `Socket`. `get` and `post` call the router directly, past the network, the scripts and
 * the request log.
 */
#include "standin/server.h"

#include "standin/families.h"
#include "standin/http/connection.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>

#include <algorithm>
#include <stdexcept>

namespace standin {

Server::Server() {
    addEnterprise("880216", "云岚科技");
    addFamilies(*this);
}

Server::~Server() {
    // The callbacks of the connections refer to this server and its listeners, so they go first.
    _connections.reset();
    _sockets.clear();
    // A family may use those that were made before it.
    while (!_families.empty()) {
        _families.pop_back();
    }
}

Listener& Server::listen(ListenerOptions options) {
    if (options.enterpriseId.isEmpty()) {
        options.enterpriseId = _world.enterprise().id;
    }
    if (!_world.findEnterprise(options.enterpriseId)) {
        throw std::invalid_argument("There is no enterprise " + options.enterpriseId.toStdString());
    }
    const CertificateAuthority* signer = options.tls == Tls::None ? nullptr : &authority(options.tls);
    const auto accept = [this](Listener& listener, QTcpSocket* transport) {
        const auto receive = [this, &listener](Connection& connection, Request request) {
            // `Script::on` is matched against this pointer.
            request.listener = &listener;
            _receive(connection, std::move(request));
        };
        new Connection(transport, receive, _connections.get());
    };
    // Held by pointer, so the reference returned here and the one captured in `receive` stay valid
    // as the list grows.
    return *_listeners.emplace_back(std::make_unique<Listener>(std::move(options), signer, accept));
}

Listener& Server::addRoute(ListenerOptions options) {
    Listener& listener = listen(std::move(options));
    // `listen` has thrown for an unknown enterprise and filled in an empty id, so this lookup
    // succeeds.
    _world.findEnterprise(listener.enterpriseId())->listeners.append(&listener);
    return listener;
}

Enterprise& Server::addEnterprise(const QString& id, const QString& name) {
    Enterprise& enterprise = _world.addEnterprise({.id = id, .name = name});
    addRoute({.enterpriseId = id});
    return enterprise;
}

QList<Request> Server::requests(const QString& path) const {
    QList<Request> matching;
    std::ranges::copy_if(_requests, std::back_inserter(matching),
                         [&path](const Request& request) { return request.isFor(path); });
    return matching;
}

Request Server::lastRequest(const QString& path) const {
    const QList<Request> matching = requests(path);
    if (matching.isEmpty()) {
        throw std::out_of_range("There was no request to " + path.toStdString());
    }
    return matching.last();
}

Socket& Server::lastSocket() const {
    if (_sockets.empty()) {
        throw std::out_of_range("No WebSocket was opened");
    }
    // The newest one, even if it has closed since or has not finished its handshake.
    return *_sockets.back();
}

QJsonValue Server::get(const Account& user, const QString& path, const Fields& query) {
    return _callAs(user, {.method = "GET", .path = kApplicationPath + path, .query = query});
}

QJsonValue Server::post(const Account& user, const QString& path, const Fields& form, const QList<Upload>& files) {
    return _callAs(user, {.method = "POST", .path = kApplicationPath + path, .form = form, .files = files});
}

QJsonValue Server::_callAs(const Account& user, Request request) {
    const Session session = _world.signIn(user.id);
    // Ends the session on every way out, the throw below included.
    const auto signOut = qScopeGuard([&] { _world.endSession(session.token); });
    request.headers.add("cookie", session.cookie());
    request.listener = std::ranges::find(_listeners, user.enterpriseId, &Listener::enterpriseId)->get();
    const Reply reply = _router.answer(Call(request, _world));
    const QJsonObject envelope = reply.envelope();
    // The router has already turned an endpoint's `Refusal` into a reply; here it becomes an
    // exception again.
    if (!envelope["ok"].toBool()) {
        throw Refusal(reply);
    }
    return envelope["data"];
}

void Server::_receive(Connection& connection, Request request) {
    // Recorded before any script is asked, so that held or cut requests are listed too.
    if (_recording) {
        _requests.append(request);
    }
    for (Script& script : _scripts) {
        // `_takes` uses up the script's counts, so the search stops at the first that accepts and
        // later scripts keep theirs.
        if (script._takes(request)) {
            _play(script, connection, request);
            return;
        }
    }
    _deliver(connection, request, _router.answer(Call(request, _world)));
}

void Server::_play(Script& script, Connection& connection, const Request& request) {
    using Point = Script::Point;
    // The client may leave while its request waits.
    const QPointer<Connection> peer = &connection;
    // Captures `request` by value because a held continuation outlives this call, and `script` by
    // reference, so the script must stay where it is. With `hold`, the endpoint runs at once and
    // its reply waits at `BeforeHead`; with `holdRequest`, nothing in here runs until the release.
    script._pass(Point::BeforeEndpoint, connection, [this, &script, peer, request] {
        const Reply reply = script._replyTo(request, [&] { return _router.answer(Call(request, _world)); });
        // The endpoint has run by now and its effects stay, even if the client has left.
        if (!peer) {
            return;
        }
        if (script._point == Point::InBody) {
            const auto resume = [peer] { peer ? peer->resume() : void(); };
            const auto reached = [&script, peer, resume] { script._pass(Point::InBody, *peer, resume); };
            peer->send(reply, Connection::Pause{script._offset, reached});
        } else {
            script._pass(Point::BeforeHead, *peer,
                         [this, peer, request, reply] { peer ? _deliver(*peer, request, reply) : void(); });
        }
    });
}

void Server::_deliver(Connection& connection, const Request& request, const Reply& reply) {
    if (!reply.onSocket) {
        connection.send(reply);
    } else if (!request.wantsWebSocket()) {
        connection.send(Reply::raw(426, "Upgrade Required", "text/plain"));
    } else if (QTcpSocket* transport = connection.takeSocket()) {
        Socket* socket = _sockets.emplace_back(std::make_unique<Socket>(transport, request, _recording)).get();
        const auto handOver = [socket, onSocket = reply.onSocket] { onSocket(*socket); };
        // The handshake may already have finished in the constructor; `opened` would then not come
        // again.
        if (socket->isOpen()) {
            handOver();
        } else {
            QObject::connect(socket, &Socket::opened, socket, handOver);
        }
    }
}

} // namespace standin
