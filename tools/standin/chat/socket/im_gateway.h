#pragma once

#include "standin/chat/services.h"

#include <QObject>

#include <set>
#include <vector>

namespace standin {
class Server;
}

namespace standin::chat {

/// The IM server's door: it admits signed-in sockets at "/" and at `kPath` of any listener, greets them, and hands
/// their packets on.
class ImGateway {
public:
    static constexpr QLatin1StringView kPath{"/im"};

    ImGateway(Server& server, Services& chat);

    /// The packets of that kind which the user has sent, the oldest first, ignored ones included.
    QList<Packet> received(Id uid, Command command) const;
    /// Sends the handshake packet, for a test that has turned `greets` off.
    void greet(Socket& socket) const;

    /// Whether a new socket gets its handshake packet at once.
    bool greets = true;
    /// Packets of these kinds are lost on their way in.
    std::set<Command> ignored;
    /// Packets of these kinds are taken, and from then on the socket that brought one sends nothing back, as a server
    /// that hangs: an echo never comes.
    std::set<Command> hangAfter;
    /// What the address lookup says; clients beat at half of it.
    int timeoutMs = 15000;

private:
    Reply _lookUp(const Call& call) const;
    Reply _admit(const Call& call);
    void _open(const Actor& actor, Socket& socket);
    void _receive(Connection& from, const SocketMessage& message);

    Server& _server;
    Services& _chat;
    std::vector<std::pair<Id, Packet>> _received;
    /// The receiver of the sockets' and the world's signals.
    QObject _context;
};

} // namespace standin::chat
