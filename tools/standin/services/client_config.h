#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

namespace standin {

class Call;
class Server;

/// What the enterprise lets its clients do, as "/app/getClientConfNew", its older twin and "/config/base" tell it.
class ClientConfig {
public:
    explicit ClientConfig(Server& server);

    /// By their names on the wire. At first every feature is on, a message can be recalled for two minutes, and
    /// people are searched by name.
    QJsonObject switches;
    /// Further ones that differ between enterprises: how their users register and sign in.
    std::function<QJsonObject(const Call&)> enterpriseSwitches;
    /// The media service's application id; empty for an enterprise without one.
    QString rtcAppId = "quorvia-local";

    void turn(const QString& name, bool on) { switches[name] = on ? 1 : 2; }
};

} // namespace standin
