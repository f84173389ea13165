// Three people talk while the network misbehaves; once it has settled, every conversation that a client opens must
// hold what the server holds, and every text that was typed must be delivered or shown as failed.
//
// QUORVIA_SIMULATION_SEEDS="first-last" runs that range of seeds in place of the fixed handful, and
// QUORVIA_SIMULATION_EVENTS=1 prints each run's events. A seed repeats its run
// event by event: the simulation, each client and the rest of the process draw from sources of their own, seeded by
// it, and the clock moves on only once the network has gone quiet.

#include "base/error_hook.h"
#include "standin/server.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/quiet_network.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::SocketMessage;
using standin::toGroup;
using standin::toUser;
using standin::chat::Target;

constexpr int kSteps = 60;
/// How many of the last events a failure shows.
constexpr qsizetype kEventsShown = 30;

QList<quint32> seeds() {
    const QString range = qEnvironmentVariable("QUORVIA_SIMULATION_SEEDS");
    const QStringList bounds = range.split('-');
    if (bounds.size() == 2) {
        QList<quint32> chosen;
        for (quint32 seed = bounds[0].toUInt(); seed <= bounds[1].toUInt(); ++seed) {
            chosen.append(seed);
        }
        return chosen;
    }
    return {1, 2, 3, 4, 5};
}

/// A text that a client typed, and what became of it as far as the client could know.
struct Typed {
    int client = 0;
    Target target;
    QString clientId;
    /// The conversation was left, or the client ended, before the text was echoed or had timed out.
    bool abandoned = false;
};

/// What one seed found.
struct Outcome {
    QStringList faults;
    int typed = 0;
    int abandoned = 0;
    /// Client steps taken on the second route, after a fail-over.
    int stepsOnTheSpare = 0;
    /// What the simulation did and what the clients showed after each step.
    QStringList events;
};

/// The text of a run's events, short enough to compare runs by.
QString digestOf(const QStringList& events) {
    return QString::fromLatin1(
        QCryptographicHash::hash(events.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

class World {
public:
    explicit World(quint32 seed) : _process(seed), _random({seed}) {
        _clock.setSettling([this] { _quiet(); });
        const Id a = chat.addUser("林晓");
        const Id b = chat.addFriend(a, "陈远");
        const Id c = chat.addFriend(a, "苏晴");
        const Id group = chat.addGroup(a, {b, c}).id;
        _targets = {{toUser(b), toUser(c), toGroup(group)}, {toUser(a), toGroup(group)}, {toUser(a), toGroup(group)}};
        for (const Id uid : {a, b, c}) {
            Random* const own =
                _clientRandoms
                    .emplace_back(std::make_unique<PrivateRandom>(std::initializer_list<quint32>{seed, quint32(uid)}))
                    .get();
            _clients.push_back(std::make_unique<ChatDevice>(
                server, _clock, uid, [own](ChatController::Setup& setup) { setup.random = own; }));
            _clients.back()->start();
            _useBothRoutes(*_clients.back());
        }
        _open.resize(_clients.size());
    }

    Outcome run() {
        Outcome outcome;
        try {
            for (int step = 0; step < kSteps; ++step) {
                const int index = int(_random.below(qint64(_clients.size())));
                _events.append(QString("step %1, client %2: %3").arg(step).arg(index).arg(_act(index)));
                _quiet();
                _clock.advance(std::chrono::milliseconds(_random.below(1500)));
                _quiet();
                for (const auto& client : _clients) {
                    const std::optional<KivRouteEndpoint> route = client->routes->activeRoute();
                    _stepsOnTheSpare += route && route->routeId == "b" ? 1 : 0;
                }
                _observe();
            }
            _settle();
            _events.append("settled");
            _observe();
            outcome = _compare();
        } catch (...) {
            outcome.faults.append("stopped: " + errorText(std::current_exception()));
        }
        outcome.events = _events;
        return outcome;
    }

    FakeClock _clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();

private:
    standin::Listener& _spare = server.addRoute({.host = "127.0.0.3"});

    ChatDevice& _client(int index) { return *_clients[std::size_t(index)]; }

    /// The texts typed into the open conversation that are neither echoed nor failed yet.
    void _abandonPending(int index) {
        ChatDevice& client = _client(index);
        if (!client->activeChat()) {
            return;
        }
        for (const KivMessage& message : client->messages()) {
            if (message.sending() && _typedById.contains(message.localId())) {
                _typed[_typedById[message.localId()]].abandoned = true;
            }
        }
    }

    /// Takes one step of the client's, and says what it was.
    QString _act(int index) {
        ChatDevice& client = _client(index);
        const auto own = [&] {
            QList<KivMessage> mine;
            for (const KivMessage& message : client->messages()) {
                if (message.mid() && !message.recalled() && message.senderUid() == QString::number(client.uid) &&
                    message.contentType() == 1) {
                    mine.append(message);
                }
            }
            return mine;
        };
        const auto pick = [&](const QList<KivMessage>& from) { return from[qsizetype(_random.below(from.size()))]; };
        switch (_random.below(18)) {
        case 0:
        case 1: {
            _abandonPending(index);
            const QList<Target>& targets = _targets[std::size_t(index)];
            const Target target = targets[qsizetype(_random.below(targets.size()))];
            client->openChat(client.chatWith(target));
            _quiet();
            client->setIosChatPageVisible(*client->activeChat(), client->activeChatGeneration(), true);
            _open[std::size_t(index)] = target;
            return QString("opens %1%2").arg(target.isGroup ? "group " : "user ").arg(target.id);
        }
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            if (client->activeChat() && _open[std::size_t(index)]) {
                const QString text = QString("第%1条 来自%2").arg(++_count).arg(index);
                if (client->sendText(text)) {
                    const QString clientId = client->messages().last().localId();
                    _typedById.insert(clientId, _typed.size());
                    _typed.append({.client = index, .target = *_open[std::size_t(index)], .clientId = clientId});
                    return "sends " + text + " as " + clientId;
                }
                return "cannot send " + text + ": " + client->error().value_or("");
            }
            return "has no conversation to write in";
        case 7:
            if (const QList<KivMessage> mine = own(); !mine.isEmpty()) {
                const KivMessage chosen = pick(mine);
                _tasks.push_back(client->recallMessage(chosen));
                return "recalls " + *chosen.mid();
            }
            return "has nothing to recall";
        case 8:
            if (const QList<KivMessage> mine = own(); !mine.isEmpty()) {
                const KivMessage chosen = pick(mine);
                _tasks.push_back(client->editTextMessage(chosen, QString("改%1").arg(++_count)));
                return "edits " + *chosen.mid();
            }
            return "has nothing to edit";
        case 9:
            if (const QList<KivMessage> mine = own(); !mine.isEmpty()) {
                const KivMessage chosen = pick(mine);
                _tasks.push_back(client->deleteMessages({chosen}));
                return "deletes " + *chosen.mid();
            }
            return "has nothing to delete";
        case 10:
            if (client->activeChat()) {
                _abandonPending(index);
                client->closeChat(*client->activeChat());
                _open[std::size_t(index)].reset();
                return "closes the conversation";
            }
            return "has no conversation to close";
        case 11:
            if (client->activeChat()) {
                const bool hide = _random.below(2) == 0;
                client->setIosChatPageVisible(*client->activeChat(), client->activeChatGeneration(), !hide);
                return hide ? "hides the conversation" : "shows the conversation";
            }
            return "has no conversation to hide";
        case 12:
            _abandonPending(index);
            _open[std::size_t(index)].reset();
            client.restart();
            _startOnTheClock(client);
            _useBothRoutes(client);
            return "restarts";
        case 13:
            if (chat.isOnline(client.uid)) {
                chat.socketOf(client.uid).cut();
                return "loses its socket";
            }
            return "is offline already";
        case 14:
            if (chat.isOnline(client.uid)) {
                standin::Socket& socket = chat.socketOf(client.uid);
                if (_held.contains(&socket)) {
                    _releaseShuffled(socket);
                    return "gets what its socket held, reordered";
                }
                socket.hold();
                _held.insert(&socket);
                return "has its socket held";
            }
            return "is offline";
        case 15: {
            // The next request's reply is lost, after the server has done what it asked.
            static const QStringList paths{"*", "/chat/msgOper.tio_x", "/pcmsg/editTextMsg.tio_x"};
            const QString path = paths[qsizetype(_random.below(paths.size()))];
            server.script(path).cutReply();
            return "will lose the reply to " + path;
        }
        case 16:
            // An outage of the first route, or its end.
            if (_outage) {
                server.listener().start();
            } else {
                server.listener().stop();
            }
            _outage = !_outage;
            return _outage ? "sees the first route go down" : "sees the first route come back";
        default: {
            const qint64 wait = _random.below(8000);
            _clock.advance(std::chrono::milliseconds(wait));
            return QString("waits %1 ms").arg(wait);
        }
        }
    }

    /// Notes what each client shows: its connection, its open conversation and its newest messages.
    void _observe() {
        QStringList shown;
        for (std::size_t index = 0; index < _clients.size(); ++index) {
            const ChatController& controller = *_clients[index]->controller;
            QStringList newest;
            const QList<KivMessage>& messages = controller.messages();
            for (qsizetype at = std::max<qsizetype>(0, messages.size() - 3); at < messages.size(); ++at) {
                const KivMessage& message = messages[at];
                newest.append(QString("%1/%2%3%4")
                                  .arg(message.mid().value_or("-"), message.localId())
                                  .arg(message.sending() ? " sending" : "")
                                  .arg(messageSendFailed(message) ? " failed" : ""));
            }
            shown.append(QString("client %1: %2, %3, %4 messages [%5]")
                             .arg(index)
                             .arg(int(controller.connectionStatus()))
                             .arg(controller.activeChat() ? controller.activeChat()->chatlinkid() : "-")
                             .arg(messages.size())
                             .arg(newest.join(", ")));
        }
        _events.append("  " + shown.join(" | "));
    }

    void _quiet() { _network.wait(); }

    /// Gives the client the stand-in's two routes, so that an outage of the first makes it fail over.
    void _useBothRoutes(ChatDevice& client) {
        const auto routeTo = [](const standin::Listener& listener, const QString& id, qint64 priority) {
            return KivRouteEndpoint{.routeId = id,
                                    .apiUrl = listener.url(),
                                    .resourceUrl = listener.url(),
                                    .priority = priority,
                                    .healthUrl = listener.healthUrl()};
        };
        const Task<> applied = client.routes->applyConfiguration(
            {.enterpriseId = "acme",
             .version = 1,
             .routes = {routeTo(server.listener(), "a", 10), routeTo(_spare, "b", 20)}});
        _clock.advanceUntil([&] { return applied.isDone(); });
        applied.result();
    }

    /// Starts a client the way `ChatDevice::start` does, but lets the clock run while it waits for its socket.
    void _startOnTheClock(ChatDevice& client) {
        _clock.advance(1s);
        const Task<> started = client->start();
        _clock.advanceUntil([&] { return started.isDone(); });
        started.result();
        const Task<> refreshed = client->refresh();
        _clock.advanceUntil([&] { return refreshed.isDone(); });
    }

    /// Lets what the socket kept back go, reordered, with some packets repeated.
    void _releaseShuffled(standin::Socket& socket) {
        _held.remove(&socket);
        socket.release([this](QList<SocketMessage>& messages) {
            for (qsizetype index = messages.size() - 1; index > 0; --index) {
                messages.swapItemsAt(index, qsizetype(_random.below(index + 1)));
            }
            if (!messages.isEmpty() && _random.below(2) == 0) {
                messages.append(messages[qsizetype(_random.below(messages.size()))]);
            }
        });
    }

    void _settle() {
        if (std::exchange(_outage, false)) {
            server.listener().start();
        }
        for (standin::Socket* socket : QSet<standin::Socket*>(_held)) {
            _releaseShuffled(*socket);
        }
        for (int round = 0; round < 3; ++round) {
            for (const auto& client : _clients) {
                client->waitUntilConnected();
            }
            _clock.advance(20s);
            for (const auto& client : _clients) {
                client->roundTrip();
            }
        }
        // A refusal, such as recalling what the user has just deleted, is the user's to read, not a fault.
        for (const Task<>& task : _tasks) {
            waitUntil([&] { return task.isDone(); });
            try {
                task.result();
            } catch (...) {
            }
        }
    }

    Outcome _compare() {
        Outcome outcome{.stepsOnTheSpare = _stepsOnTheSpare, .events = {}};
        for (int index = 0; index < int(_clients.size()); ++index) {
            ChatDevice& client = _client(index);
            for (const Target& target : _targets[std::size_t(index)]) {
                client.open(target);
                for (int page = 0; page < 10 && client->hasOlderMessages(); ++page) {
                    client->loadOlderMessages();
                    waitUntil([&] { return !client->loadingOlderMessages(); });
                }
                _compareOne(index, target, outcome);
            }
        }
        for (const Typed& typed : _typed) {
            ++outcome.typed;
            outcome.abandoned += typed.abandoned ? 1 : 0;
        }
        return outcome;
    }

    void _compareOne(int index, const Target& target, Outcome& outcome) {
        ChatDevice& client = _client(index);
        const QString where = QString("client %1, conversation %2%3: ")
                                  .arg(index)
                                  .arg(target.isGroup ? "group " : "user ")
                                  .arg(target.id);
        const qsizetype faultsBefore = outcome.faults.size();
        QStringList expected;
        QHash<QString, standin::chat::Message> held;
        for (const standin::chat::Message& message : chat.messages(client.uid, target)) {
            expected.append(QString::number(message.mid));
            held.insert(QString::number(message.mid), message);
        }
        // Deleted and recalled messages count as delivered too.
        QSet<QString> delivered;
        for (const auto& [mid, message] : chat.state.link(client.uid, target).thread->messages) {
            delivered.insert(message.clientId);
        }
        QStringList shown;
        QSet<QString> failed;
        for (const KivMessage& message : client->messages()) {
            if (message.chatlinkid() != client->activeChat()->chatlinkid()) {
                outcome.faults.append(where + "message " + message.text() + " from another conversation");
            }
            if (message.mid()) {
                shown.append(*message.mid());
                const auto found = held.constFind(*message.mid());
                if (found != held.cend() && found->recalled != message.recalled()) {
                    outcome.faults.append(where + *message.mid() +
                                          (found->recalled ? " is recalled" : " is not recalled") + " on the server");
                } else if (found != held.cend() && !found->recalled &&
                           found->type == standin::chat::ContentType::Text && found->content != message.text()) {
                    outcome.faults.append(where + *message.mid() + " reads " + message.text() +
                                          " where the server has " + found->content);
                }
            } else if (messageSendFailed(message)) {
                failed.insert(message.localId());
                if (delivered.contains(message.localId())) {
                    outcome.faults.append(where + message.text() + " is shown as failed and was delivered");
                }
            } else if (!isSystemMessage(message)) {
                outcome.faults.append(where + message.text() + " is neither delivered nor failed");
            }
        }
        if (outcome.faults.size() > faultsBefore) {
            QStringList lines;
            for (const KivMessage& message : client->messages()) {
                lines.append(QString("%1 %2%3 %4")
                                 .arg(message.mid().value_or("-"), message.localId(),
                                      messageSendFailed(message) ? " failed" : "", message.text()));
            }
            outcome.faults.append(where + "the client shows\n    " + lines.join("\n    "));
        }
        if (shown != expected) {
            outcome.faults.append(where + "shows " + shown.join(',') + " where the server has " + expected.join(','));
        }
        for (const Typed& typed : _typed) {
            if (typed.client == index && typed.target == target && !delivered.contains(typed.clientId) &&
                !failed.contains(typed.clientId)) {
                outcome.faults.append(where + typed.clientId +
                                      (typed.abandoned ? ", left or ended before its echo," : "") +
                                      " was neither delivered nor shown as failed");
            }
        }
    }

    QuietNetwork _network{[this] { return server.keptBack(); }};
    /// What the process draws without a source of its own, such as the masks of socket frames.
    SeededRandom _process;
    /// The simulation's own choices.
    PrivateRandom _random;
    QStringList _events;
    /// Each client's, by which its ids and back-offs are drawn.
    std::vector<std::unique_ptr<PrivateRandom>> _clientRandoms;
    std::vector<std::unique_ptr<ChatDevice>> _clients;
    std::vector<QList<Target>> _targets;
    std::vector<std::optional<Target>> _open;
    QList<Typed> _typed;
    QHash<QString, qsizetype> _typedById;
    QSet<standin::Socket*> _held;
    std::vector<Task<>> _tasks;
    int _count = 0;
    bool _outage = false;
    int _stepsOnTheSpare = 0;
};

class Simulation : public ::testing::TestWithParam<quint32> {};

TEST_P(Simulation, EveryConversationSettlesToTheServersCopy) {
    const quint32 seed = GetParam();
    const Outcome outcome = World(seed).run();
    std::printf("simulation seed %u: %d texts typed, %d left or ended before their echo, %d steps after fail-over, "
                "events %s\n",
                seed, outcome.typed, outcome.abandoned, outcome.stepsOnTheSpare, qPrintable(digestOf(outcome.events)));
    if (qEnvironmentVariableIsSet("QUORVIA_SIMULATION_EVENTS")) {
        std::printf("%s\n", qPrintable(outcome.events.join('\n')));
    }
    EXPECT_TRUE(outcome.faults.isEmpty())
        << "seed " << seed << ":\n  " << outcome.faults.join("\n  ").toStdString() << "\nthe last events of seed "
        << seed << ":\n"
        << outcome.events.mid(outcome.events.size() - kEventsShown).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Simulation, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<quint32>& info) { return std::to_string(info.param); });

// A failure seen once comes back with its seed: the second run takes the same steps and sees the same screens.
TEST(SimulationReplay, ASeedRepeatsItsRunEventByEvent) {
    constexpr quint32 kSeed = 3;
    // Each run in folders of its own, as each would have in a process of its own.
    const auto eventsOfARun = [] {
        const PrivateFolders folders;
        return World(kSeed).run().events;
    };
    const QStringList first = eventsOfARun();
    const QStringList second = eventsOfARun();
    ASSERT_EQ(first.size(), second.size());
    for (qsizetype index = 0; index < first.size(); ++index) {
        ASSERT_EQ(first[index], second[index]) << "event " << index;
    }
}

} // namespace
} // namespace quorvia::testing
