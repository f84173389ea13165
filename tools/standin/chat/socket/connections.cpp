/*
 * Tracks which sockets are open for which user and sends packets to them. A socket enters with its
 * actor, and the reference handed back stands for that entry until it is removed. Lookups take the
 * user's range from the multimap, where equal keys keep insertion order, and narrow it by session.
 */
#include "standin/chat/socket/connections.h"

#include <algorithm>

namespace standin::chat {

Connection& Connections::add(const Actor& actor, Socket& socket) {
    return _byUser.emplace(actor.uid, Connection{.actor = actor, .socket = &socket})->second;
}

void Connections::remove(const Connection& connection) {
    // The entry is found by address, since one user may hold several connections. The caller must
    // pass the reference that `add` returned, not a copy.
    _byUser.erase(std::ranges::find(_byUser, &connection, [](const auto& entry) { return &entry.second; }));
}

bool Connections::isViewing(Id uid, Id linkId) const {
    return std::ranges::any_of(_of(uid), [&](const auto& entry) { return entry.second.openLink == linkId; });
}

QList<Socket*> Connections::socketsOf(Id uid) const {
    return socketsOf(Actor{.uid = uid});
}

QList<Socket*> Connections::socketsOf(const Actor& device) const {
    QList<Socket*> sockets;
    for (const auto& [uid, connection] : _of(device.uid)) {
        if (device.session.isEmpty() || connection.actor.session == device.session) {
            sockets.append(connection.socket);
        }
    }
    return sockets;
}

void Connections::send(Socket& socket, const Packet& packet) const {
    const QString text = packet.text();
    // This counts UTF-16 units, not bytes; at the default limit, a text of exactly 2048 still goes
    // out plain.
    if (text.size() > compressAbove) {
        socket.sendBinary(packet.compressed());
    } else {
        socket.sendText(text);
    }
}

void Connections::push(Id uid, Command command, const QJsonObject& body, const QString& exceptSession) const {
    for (const auto& [owner, connection] : _of(uid)) {
        if (connection.actor.session != exceptSession) {
            send(*connection.socket, {command, body});
        }
    }
}

void Connections::pushToDevice(const Actor& device, Command command, const QJsonObject& body) const {
    for (Socket* socket : socketsOf(device)) {
        send(*socket, {command, body});
    }
}

} // namespace standin::chat
