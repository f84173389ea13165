#pragma once

#include "base/task.h"
#include "core/routing/route_endpoint_manager.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "standin/chat/chat.h"
#include "support/core/test_client.h"
#include "support/fake_clock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvia::testing {

/// One window of a signed-in user: a controller over a real store and real sockets to the stand-in.
///
///     ChatDevice device{server, clock, me};
///     device.start();
///     device.open(toUser(peer));
///     device->sendText("你好");
class ChatDevice {
public:
    using Adjust = std::function<void(ChatController::Setup&)>;

    /// Without a database, the device has a new file of its own.
    ChatDevice(standin::Server& server, FakeClock& clock, standin::Id uid, Adjust adjust = {},
               const QString& database = {});
    ChatDevice(const ChatDevice&) = delete;
    ChatDevice& operator=(const ChatDevice&) = delete;
    ~ChatDevice();

    ChatController* operator->() const { return controller.get(); }

    /// Starts the controller, waits for its connection and loads the first page of the list.
    void start();
    /// Replaces the controller with a new one, not yet started, over what this one has stored.
    void restart();
    /// Replaces the controller with a new one, not yet started, whose store keeps its messages in that file.
    void restartWithDatabase(const QString& path);
    /// Ends the controller and lets go of its store, which closes the file once its queued work is done. The device
    /// is off, with no controller, until a restart.
    void end();
    /// Signs out as the client does, telling the server and forgetting the session, and ends the controller.
    void signOut();
    /// Signs the user in again, with a new session, and makes a new controller, not yet started, over the store.
    void signIn();
    /// The file of the store's messages.
    [[nodiscard]] const QString& database() const { return _database; }
    /// The server's side of this window's open IM socket, if it has one. Another window of the user has its own.
    [[nodiscard]] standin::Socket* socket() const;
    /// Lets time pass until the socket is connected.
    void waitUntilConnected();
    /// Cuts the socket on the server's side, and waits until the controller has noticed.
    void cutSocket();
    /// Ends when the server has handled every packet sent so far, and the controller every answer.
    void roundTrip();

    /// The conversation as the list holds it, else as the server would list it.
    [[nodiscard]] KivChat chatWith(standin::chat::Target target) const;
    /// Opens the conversation, reports it visible and waits for the server's first page.
    void open(standin::chat::Target target);
    void close();
    /// Loads the older pages of the open conversation, from the store and then the server, as long as the view would
    /// offer to. Throws when pages add nothing and the view still offers more.
    void loadAllOlderMessages();
    /// Sends a text and waits for the server's copy.
    KivMessage say(const QString& text);
    /// The texts of the visible messages.
    [[nodiscard]] QStringList texts() const;

    const standin::Id uid;
    TestClient client;
    std::unique_ptr<ChatController> controller;
    /// The routes of the controller's IM socket, which a test may configure.
    std::shared_ptr<KivRouteEndpointManager> routes;
    /// How often the expiry prompt was shown, and what the user answers.
    int expiryPrompts = 0;
    std::function<Task<bool>()> answerExpiry = [] { return Task<bool>::ready(false); };

private:
    void _build();

    standin::Server& _server;
    FakeClock& _clock;
    Adjust _adjust;
    QString _database;
    std::shared_ptr<SqliteChatMessageStore> _store;
    QString _seenMarker;
};

} // namespace quorvia::testing
