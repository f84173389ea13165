/*
 * Gives chat tests a server with two befriended users, shortcuts for requests, and a WebSocket
 * client that collects packets. Requests go through ChatFixture, while a Device signs in, connects
 * and is then used with send and next. Both act on the same server, so the effect of one can be
 * checked through the other.
 */
#pragma once

#include "standin/chat/chat.h"
#include "standin/server.h"
#include "support/waiting.h"

#include <QDateTime>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>

namespace standin {

/// A bare IM client of one user.
class Device {
public:
    Device(Server& server, Id uid, const QString& query = {}) : Device(server, server.world().signIn(uid), query) {}

    // Raises the server's compression limit to 1 MiB, because the inbox takes text frames only. A
    // test of compression must therefore set its own limit after creating the device.
    Device(Server& server, Session signedIn, const QString& query = {}) : session(std::move(signedIn)) {
        server.family<Chat>().connections.compressAbove = 1 << 20;
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { _inbox.append(chat::Packet::parse(text.toUtf8()).value()); });
        socket.open(QUrl(server.listener().socketUrl("/?" + session.cookie() + query)));
        // Returns only once the handshake has arrived, so a test can send at once.
        next(Command::Handshake);
    }

    void send(Command command, const QJsonObject& body = {}) {
        socket.sendTextMessage(chat::Packet{command, body}.text());
    }

    /// Waits for a packet of that kind, and takes the oldest.
    chat::Packet next(Command command) {
        const auto find = [&] { return std::ranges::find(_inbox, command, &chat::Packet::command); };
        quorvia::testing::waitUntil([&] { return find() != _inbox.end(); });
        // Packets of other kinds stay in the inbox in their order, for later calls.
        return _inbox.takeAt(find() - _inbox.begin());
    }

    Session session;
    QWebSocket socket;

private:
    QList<chat::Packet> _inbox;
};

/// Two friends on a server whose clock stands still.
class ChatFixture : public ::testing::Test {
protected:
    ChatFixture() {
        // The clock reads now at each call, so a test moves time by assigning to it.
        server.world().setTimeSource([this] { return now; });
    }

    static QString text(Id id) { return QString::number(id); }
    QJsonValue get(Id uid, const QString& path, const Fields& query = {}) {
        return server.get(server.world().account(uid), path, query);
    }
    QJsonValue post(Id uid, const QString& path, const Fields& form, const QList<Upload>& files = {}) {
        return server.post(server.world().account(uid), path, form, files);
    }

    /// The text with which a request is refused; empty when it succeeds.
    QString refusalOf(Id uid, const QString& path, const Fields& form, const QList<Upload>& files = {}) {
        try {
            post(uid, path, form, files);
            return {};
        } catch (const Refusal& refusal) {
            return refusal.reply().envelope().value("msg").toString();
        }
    }

    /// One key of every object in a list, as texts.
    static QStringList column(const QJsonValue& list, const QString& key) {
        QStringList values;
        for (const QJsonValue item : list.toArray()) {
            // Going through a variant turns numbers into texts too.
            values.append(item[key].toVariant().toString());
        }
        return values;
    }

    // The order of these members matters: each user needs chat, chat needs the server, and now has
    // to outlive the server that reads it.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    Server server;
    Chat& chat = server.family<Chat>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
};

} // namespace standin
