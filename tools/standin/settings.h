#pragma once

#include <QJsonObject>
#include <QString>

namespace standin {

class Server;

/// The settings with which a local build of the client finds and trusts this server.
[[nodiscard]] QJsonObject clientSettings(Server& server);

/// The file appears whole or not at all. Throws when it cannot be written.
void writeSettings(const QString& path, const QJsonObject& settings);

} // namespace standin
