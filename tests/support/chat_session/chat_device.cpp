#include "support/chat_session/chat_device.h"

#include "core/routing/route_endpoint_manager.h"
#include "features/auth/data/session_calls.h"
#include "features/chat/data/store/chat_message_store.h"
#include "support/environment.h"
#include "support/waiting.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace quorvia::testing {
namespace {

/// A command that the controller does not know, and so ignores.
constexpr int kMarker = 999;

QString newDatabasePath() {
    static int count = 0;
    return testPath(QString("messages-%1.db").arg(++count));
}

} // namespace

ChatDevice::ChatDevice(standin::Server& server, FakeClock& clock, standin::Id userId, Adjust adjust,
                       const QString& database)
    : uid(userId),
      client(server, server.world().account(userId)),
      _server(server),
      _clock(clock),
      _adjust(std::move(adjust)),
      _database(database.isEmpty() ? newDatabasePath() : database) {
    _build();
}

ChatDevice::~ChatDevice() {
    controller.reset();
    settle();
}

void ChatDevice::_build() {
    if (!_store) {
        _store = std::make_shared<SqliteChatMessageStore>(_clock, [path = _database] { return path; });
    }
    const standin::Account& account = _server.world().account(uid);
    const auto repository = std::make_shared<ChatRepository>(SessionApi{client.api}, _store, "acme");
    routes = std::make_shared<KivRouteEndpointManager>(client.api, client.store);
    const auto imClient = std::make_shared<KivImClient>(KivImClient::Setup{
        .api = client.api,
        .repository = repository,
        .routes = routes,
        .onPacket =
            [this](const ImPacket& packet) {
                _seenMarker = packet.body["marker"].textOr(_seenMarker);
                controller->handlePacket(packet);
            },
        .onStatus = [this](ImStatus status) { controller->handleStatus(status); },
        .activeCallId =
            [this] { return controller->callState().active() ? controller->callState().callId : QString(); },
    });
    ChatController::Setup setup{
        .repository = repository,
        .imClient = imClient,
        .session = AuthSession{.userId = account.uid(), .loginname = account.loginName, .nick = account.nick},
        .onSessionExpired =
            [this] {
                ++expiryPrompts;
                return answerExpiry();
            },
    };
    if (_adjust) {
        _adjust(setup);
    }
    controller = std::make_unique<ChatController>(setup);
}

void ChatDevice::start() {
    // Past the slot of whichever window connected last.
    _clock.advance(1s);
    await(controller->start());
    await(controller->refresh());
}

void ChatDevice::restart() {
    controller.reset();
    settle();
    _build();
}

void ChatDevice::restartWithDatabase(const QString& path) {
    end();
    _database = path;
    _build();
}

void ChatDevice::end() {
    controller.reset();
    _store.reset();
    settle();
}

void ChatDevice::signOut() {
    await(std::make_shared<SessionCalls>(client.api)->logout("desktop", std::nullopt));
    end();
}

void ChatDevice::signIn() {
    client.signIn(_server.world().account(uid));
    _build();
}

void ChatDevice::waitUntilConnected() {
    _clock.advanceUntil([this] { return controller->connectionStatus() == ConnectionStatus::connected; }, 250ms);
}

standin::Socket* ChatDevice::socket() const {
    const QList<standin::Socket*> sockets =
        _server.family<standin::Chat>().connections.socketsOf(standin::chat::Actor{uid, client.session});
    const auto open = std::ranges::find_if(sockets.crbegin(), sockets.crend(), &standin::Socket::isOpen);
    return open == sockets.crend() ? nullptr : *open;
}

void ChatDevice::cutSocket() {
    _server.family<standin::Chat>().socketOf(uid).cut();
    waitUntil([this] { return controller->connectionStatus() != ConnectionStatus::connected; });
}

void ChatDevice::roundTrip() {
    standin::Chat& chat = _server.family<standin::Chat>();
    settle();
    const qsizetype beats = chat.gateway.received(uid, standin::Command::Heartbeat).size();
    controller->imClient().send(packets::heartbeat());
    waitUntil([&] { return chat.gateway.received(uid, standin::Command::Heartbeat).size() > beats; });

    static int markers = 0;
    const QString marker = QString::number(++markers);
    chat.push(uid, kMarker, {{"marker", marker}});
    waitUntil([&] { return _seenMarker == marker; });
    settle();
}

KivChat ChatDevice::chatWith(standin::chat::Target target) const {
    const KivChat stated =
        KivChat::fromJson(Json::parse(_server.family<standin::Chat>().conversationJson(uid, target)));
    const auto listed = std::ranges::find(controller->chats(), stated.chatlinkid(), &KivChat::chatlinkid);
    return listed == controller->chats().end() ? stated : *listed;
}

void ChatDevice::open(standin::chat::Target target) {
    const KivChat chat = chatWith(target);
    controller->openChat(chat);
    settle();
    controller->setIosChatPageVisible(chat, controller->activeChatGeneration(), true);
    roundTrip();
}

void ChatDevice::close() {
    controller->closeChat(*controller->activeChat());
    settle();
}

void ChatDevice::loadAllOlderMessages() {
    // A page of the store may hold only what the list has, and the server's then follows with the next load.
    constexpr int kLoadsWithoutGrowth = 3;
    for (int idle = 0; controller->canLoadOlderMessages();) {
        const qsizetype before = controller->messages().size();
        controller->loadOlderMessages();
        waitUntil([this] { return !controller->loadingOlderMessages(); });
        settle();
        idle = controller->messages().size() > before ? 0 : idle + 1;
        if (idle == kLoadsWithoutGrowth) {
            throw Error(QString("Older pages stop at %1 messages while more are said to be there")
                            .arg(controller->messages().size()));
        }
    }
}

KivMessage ChatDevice::say(const QString& text) {
    if (!controller->sendText(text)) {
        throw Error("Not sent: " + controller->error().value_or(QString()));
    }
    roundTrip();
    return controller->messages().last();
}

QStringList ChatDevice::texts() const {
    QStringList texts;
    for (const KivMessage& message : controller->messages()) {
        texts.append(message.text());
    }
    return texts;
}

} // namespace quorvia::testing
