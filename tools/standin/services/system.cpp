#include "standin/services/system.h"

#include "standin/server.h"

#include <QVersionNumber>

namespace standin {
namespace {

void echo(Socket& socket) {
    QObject::connect(&socket, &Socket::messageReceived, &socket, [&socket](const SocketMessage& message) {
        if (message.isText) {
            socket.sendText(QString::fromUtf8(message.bytes));
        } else {
            socket.sendBinary(message.bytes);
        }
    });
}

} // namespace

System::System(Server& server) {
    Router& router = server.router();
    router.root().get("/health", [](const Call&) { return Reply::ok(); });
    router.root().get("/echo", [](const Call&) { return Reply::webSocket(echo); });
    router.openApi().get("/sys/version.tio_x", this, &System::_checkVersion);
    router.openApi().post("/sys/errlog", this, &System::_takeErrorReport);
}

Reply System::_checkVersion(const Call& call) const {
    const QVersionNumber installed = QVersionNumber::fromString(call.text("version"));
    if (!release || QVersionNumber::fromString(release->version) <= installed) {
        return Reply::ok(QJsonObject{{"updateflag", 2}, {"forceflag", 2}});
    }
    return Reply::ok(QJsonObject{
        {"updateflag", 1},
        {"forceflag", release->forced ? 1 : 2},
        {"version", release->version},
        {"content", release->notes},
        {"url", release->url},
        {"manualOperationUrl", release->manualUrl},
    });
}

Reply System::_takeErrorReport(const Call& call) {
    _errorReports.append(QString::fromUtf8(call.file("uploadFile").content.bytes()));
    return Reply::ok();
}

} // namespace standin
