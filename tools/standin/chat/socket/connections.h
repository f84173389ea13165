#pragma once

#include "standin/chat/socket/packet.h"
#include "standin/http/socket.h"
#include "standin/world.h"

#include <QList>
#include <QSet>

#include <map>
#include <ranges>

namespace standin::chat {

/// A user on one device. The session is empty for a user who acts without a client.
struct Actor {
    Id uid = 0;
    QString session;
};

struct Connection {
    Actor actor;
    Socket* socket = nullptr;
    /// The conversation that the device has on screen, or 0.
    Id openLink = 0;
};

/// The open IM sockets, by user.
class Connections {
public:
    /// The reference is valid until `remove`.
    Connection& add(const Actor& actor, Socket& socket);
    void remove(const Connection& connection);

    bool isOnline(Id uid) const { return _byUser.contains(uid) || onlineWithoutClient.contains(uid); }
    bool isViewing(Id uid, Id linkId) const;
    /// The oldest first. A test cuts, closes or holds them itself.
    QList<Socket*> socketsOf(Id uid) const;
    QList<Socket*> socketsOf(const Actor& device) const;

    void send(Socket& socket, const Packet& packet) const;
    /// To every device of the user but the one with that session.
    void push(Id uid, Command command, const QJsonObject& body, const QString& exceptSession = {}) const;
    /// To that device, or to all of the user's when it names no session.
    void pushToDevice(const Actor& device, Command command, const QJsonObject& body) const;

    /// Users who count as online without a socket, so that they can be called and answer through `CallExchange`.
    QSet<Id> onlineWithoutClient;
    /// Packets longer than this go out compressed, as history pages usually do.
    qsizetype compressAbove = 2048;

private:
    auto _of(Id uid) const {
        const auto [first, last] = _byUser.equal_range(uid);
        return std::ranges::subrange(first, last);
    }

    std::multimap<Id, Connection> _byUser;
};

} // namespace standin::chat
