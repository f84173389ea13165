#include "standin/services/rtc_channels.h"

#include "standin/server.h"

#include <QJsonDocument>

#include <algorithm>

namespace standin {

RtcChannels::RtcChannels(Server& server) {
    server.router().root().get("/rtc", [this](const Call& call) {
        if (call.text("token").isEmpty()) {
            return Reply::raw(401);
        }
        return Reply::webSocket([this](Socket& socket) {
            connect(&socket, &Socket::messageReceived, this, [this, &socket](const SocketMessage& message) {
                _update(socket, QJsonDocument::fromJson(message.bytes).object());
            });
            connect(&socket, &Socket::closed, this, [this, &socket] { _remove(socket); });
        });
    });
}

void RtcChannels::_update(Socket& socket, QJsonObject state) {
    state["uid"] = socket.request().query["uid"].toLongLong();
    const Participant sender{&socket, socket.request().query["channel"], state};
    if (const auto known = std::ranges::find(_participants, &socket, &Participant::socket);
        known != _participants.end()) {
        *known = sender;
    } else {
        for (const Participant& other : std::as_const(_participants)) {
            if (other.channel == sender.channel) {
                socket.sendText(compactJson(other.state));
            }
        }
        _participants.append(sender);
    }
    _tellOthers(sender);
}

void RtcChannels::_remove(const Socket& socket) {
    if (const auto known = std::ranges::find(_participants, &socket, &Participant::socket);
        known != _participants.end()) {
        Participant gone = *known;
        _participants.erase(known);
        gone.state["left"] = true;
        _tellOthers(gone);
    }
}

void RtcChannels::_tellOthers(const Participant& sender) const {
    for (const Participant& other : QList(_participants)) {
        if (other.channel == sender.channel && other.socket != sender.socket) {
            other.socket->sendText(compactJson(sender.state));
        }
    }
}

} // namespace standin
