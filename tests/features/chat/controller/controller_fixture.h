#pragma once

#include "base/files.h"
#include "standin/server.h"
#include "standin/services/client_config.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QString>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvia::testing {

using standin::Command;
using standin::Id;
using standin::Reply;
using standin::toGroup;
using standin::toUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

/// A user with one friend, and the user's window, not yet started.
class ControllerTest : public ::testing::Test {
protected:
    static QString text(Id id) { return QString::number(id); }

    /// "消息 <first>" to "消息 <last>", as `Chat::sayMany` writes them.
    static QStringList numbered(int first, int last) {
        QStringList texts;
        for (int number = first; number <= last; ++number) {
            texts.append(QString("消息 %1").arg(number));
        }
        return texts;
    }

    static QString newFile(const QString& name, const QByteArray& bytes) {
        writeFileAtomically(testPath(name), bytes);
        return testPath(name);
    }

    /// Hands the controller a packet as if the socket had delivered it.
    void receive(int command, std::initializer_list<Json::Entry> body) {
        app->handlePacket({command, Json::object(body)});
    }

    /// Starts again and opens the conversation with `target`.
    void restartAndOpen(standin::chat::Target target) {
        app.restart();
        app.start();
        app.open(target);
    }

    /// Starts again over the store in `database` and opens the conversation with `target`.
    void restartOverAStore(const QString& database, standin::chat::Target target) {
        app.restartWithDatabase(database);
        app.start();
        app.open(target);
    }

    /// Lets the packets under way arrive, and the unread batch be counted.
    void deliverBatch() {
        app.roundTrip();
        clock.advance(120ms);
    }

    FakeClock clock;
    SeededRandom random;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    standin::ClientConfig& config = server.family<standin::ClientConfig>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    ChatDevice app{server, clock, me};
};

} // namespace quorvia::testing
