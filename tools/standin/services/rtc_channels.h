#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

namespace standin {

class Server;
class Socket;

/// Plays the media service for the local engine, at "/rtc?channel=…&uid=…&token=…". No media flows: each
/// participant states `{"video": …}`, first to enter and then at every change, and the others of its channel get
/// `{"uid": …, "video": …}`, or `{"uid": …, "left": true}` when its socket closes.
class RtcChannels final : public QObject {
public:
    explicit RtcChannels(Server& server);

private:
    struct Participant {
        Socket* socket = nullptr;
        QString channel;
        QJsonObject state;
    };

    void _update(Socket& socket, QJsonObject state);
    void _remove(const Socket& socket);
    void _tellOthers(const Participant& sender) const;

    QList<Participant> _participants;
};

} // namespace standin
