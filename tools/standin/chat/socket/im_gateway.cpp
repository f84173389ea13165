/*
 * Leads a client from the address lookup to a running connection. The lookup names the listener
 * that took the call, the upgrade request is checked against the session cookie, and the accepted
 * socket is registered in the shared connections. From then on a text message is parsed, recorded
 * if the server is recording, and executed unless its kind is ignored. Signals are received
 * through `_context`, so the handlers go when the gateway does.
 */
#include "standin/chat/socket/im_gateway.h"

#include "standin/chat/socket/commands.h"
#include "standin/server.h"

namespace standin::chat {

ImGateway::ImGateway(Server& server, Services& chat) : _server(server), _chat(chat) {
    Router& router = server.router();
    router.api().get("/im/imserver", this, &ImGateway::_lookUp);
    router.root().get("/", this, &ImGateway::_admit);
    router.root().get(kPath, this, &ImGateway::_admit);
    QObject::connect(&server.world(), &World::sessionEnded, &_context, [this](const Session& session) {
        // `socketsOf` returns a list of its own, so a close that removes its connection at once
        // does not disturb this loop.
        for (Socket* socket : _chat.connections.socketsOf(Actor{session.accountId, session.token})) {
            socket->close(1000, "session ended");
        }
    });
}

// Finds only what came in while the server was recording.
QList<Packet> ImGateway::received(Id uid, Command command) const {
    QList<Packet> packets;
    for (const auto& [sender, packet] : _received) {
        if (sender == uid && packet.command == command) {
            packets.append(packet);
        }
    }
    return packets;
}

void ImGateway::greet(Socket& socket) const {
    _chat.connections.send(socket, {Command::Handshake, {}});
}

Reply ImGateway::_lookUp(const Call& call) const {
    const Listener& listener = *call.request().listener;
    return Reply::ok(QJsonObject{{"ip", listener.host()},
                                 {"port", listener.port()},
                                 {"ssl", listener.isSecure() ? 1 : 2},
                                 {"timeout", timeoutMs}});
}

Reply ImGateway::_admit(const Call& call) {
    if (!call.request().wantsWebSocket()) {
        return Reply::notFound();
    }
    const Session* session = _server.world().findSession(call.textOr(kSessionCookie));
    if (!session || _chat.state.person(session->accountId).enterpriseId != call.enterprise().id) {
        return Reply::notSignedIn();
    }
    // The actor is copied into the callback, which therefore does not rely on the session pointer
    // staying valid.
    return Reply::webSocket(
        [this, actor = Actor{session->accountId, session->token}](Socket& socket) { _open(actor, socket); });
}

void ImGateway::_open(const Actor& actor, Socket& socket) {
    Connection& connection = _chat.connections.add(actor, socket);
    _chat.state.mailbox(actor.uid).lastSeenAt = _chat.state.now();
    QObject::connect(&socket, &Socket::messageReceived, &_context,
                     [this, &connection](const SocketMessage& message) { _receive(connection, message); });
    QObject::connect(&socket, &Socket::closed, &_context, [this, &connection] {
        // Both handlers hold a reference into the connections. The signals are cut before the
        // entry goes, or a later message would reach an erased connection.
        connection.socket->disconnect(&_context);
        _chat.connections.remove(connection);
    });
    if (greets) {
        greet(socket);
    }
    _chat.calls.reconnected(actor, socket.request().query["activecallid"].toLongLong());
}

void ImGateway::_receive(Connection& from, const SocketMessage& message) {
    // A binary message counts as malformed, whatever it holds.
    const std::optional<Packet> packet = message.isText ? Packet::parse(message.bytes) : std::nullopt;
    if (!packet) {
        from.socket->close(1002, "malformed packet");
        return;
    }
    if (_server.isRecording()) {
        _received.emplace_back(from.actor.uid, *packet);
    }
    // The hold comes before `execute`, so that the answer to this very packet is held back too.
    if (hangAfter.contains(packet->command)) {
        from.socket->hold();
    }
    if (!ignored.contains(packet->command)) {
        execute(_chat, from, *packet);
    }
}

} // namespace standin::chat
