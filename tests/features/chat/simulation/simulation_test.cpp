// Three people talk while the network, the disk and the clients' own endings misbehave; once it has settled, every
// page of every conversation that a client opens must hold what the server holds, and every text that was typed must
// be delivered once or shown as failed once, in its own conversation and in time order, where the server ranks it.
// Users press retry as users do: at once after a start, after a time-out whose echo was lost, while a page loads, and
// twice in a row. The server was handed each typed text at most once and holds it at most once, also in the seeds
// where it keeps repeats as new messages. Some users have a second device. Once all has settled, every client ends
// in order and starts again, and the same must hold.
//
// QUORVIA_SIMULATION_SEEDS="first-last" (or one seed) runs those seeds in place of the fixed handful, so that a long
// run can be split among processes, and QUORVIA_SIMULATION_EVENTS=1 prints each run's events; a failing seed prints
// them anyway. A seed repeats its run event by event: the simulation, each client and the rest of the process draw
// from sources of their own, seeded by it, and the clock moves on only once the network has gone quiet.

#include "base/error_hook.h"
#include "core/storage/session_store.h"
#include "features/chat/data/controller/state/store_write_behind.h"
#include "features/chat/data/im/im_packet.h"
#include "features/chat/data/store/database.h"
#include "features/chat/data/store/store_types.h"
#include "standin/server.h"
#include "support/chat_session/chat_device.h"
#include "support/disk/sqlite_disk.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/quiet_network.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::SocketMessage;
using standin::toGroup;
using standin::toUser;
using standin::chat::Target;

constexpr int kSteps = 60;
/// A peer who writes while a client is off writes more than the newest page of the server and of the store.
constexpr int kFewestInABurst = 21;
constexpr int kMostInABurst = 90;
/// Just past the newest page, after a client ended with a text under way.
constexpr int kMostInAShortBurst = 30;
/// A kill strikes before one of the client's next writes, or after all of them.
constexpr int kWritesBeforeAKill = 8;

QList<quint32> seeds() {
    const QStringList bounds = qEnvironmentVariable("QUORVIA_SIMULATION_SEEDS").split('-');
    bool firstRead = false;
    bool lastRead = false;
    const quint32 first = bounds.first().toUInt(&firstRead);
    const quint32 last = bounds.size() == 2 ? bounds.last().toUInt(&lastRead) : first;
    if (!firstRead || (bounds.size() == 2 && !lastRead) || bounds.size() > 2) {
        return {1, 2, 3, 4, 5};
    }
    QList<quint32> chosen;
    for (quint32 seed = first; seed <= last; ++seed) {
        chosen.append(seed);
    }
    return chosen;
}

/// A text that a client typed, and what became of it as far as the client could know.
struct Typed {
    int client = 0;
    Target target;
    QString clientId;
    /// The conversation was left, or the client ended, before the text was echoed or had timed out.
    bool abandoned = false;
    /// The user deleted the conversation with its history afterwards: the text must not come back.
    bool cleared = false;
    /// One of those deletes met room on the disk, so that no stored row of the text outlived it.
    bool clearedFromDisk = false;
    /// The server deleted its conversation with the history, but the reply was lost and the user was told that the
    /// delete failed. A copy that the client never saw is then gone from all it can read, so nothing ties the text
    /// to it: the text may stay failed, as any text that seems never to have arrived.
    bool clearedUnawares = false;
    /// Recalled from the user's other device while it was still under way here.
    bool recalledUnderWay = false;
    /// Its echo was lost on the way back, though the server took it.
    bool echoLost = false;
    /// Another device of the user deleted its conversation with the history afterwards: the text may show or be gone.
    bool clearedElsewhere = false;
    /// Another device of the user deleted the server's copy, which names the copy by its server id alone: where the
    /// echo never came, the text may stay failed.
    bool deletedElsewhere = false;
    /// The user deleted the server's copy here on a full disk, and the client ended before it met room, with files
    /// that held the text's unsent row but not the copy: the delete names the copy by its server id alone, which no
    /// stored row carries, and the server shows the copy no more, so the text may stay failed.
    bool deletedUnstored = false;
    /// The disk had room at some time while the client that shows it ran.
    bool roomSinceTyped = true;
    /// When the room came back, for a text typed on a full disk: the client learns of it at its next write or at
    /// its retry of the refused one, and until then has nothing on the disk to lose.
    std::optional<Instant> roomSince;
    /// Its client ended while the disk was full all the time since it was typed, so that nothing could keep it.
    bool mayBeGone = false;
};

/// A history clear, or a delete of an own text's server copy, that the disk refused: until the client's retry meets
/// room, only its memory holds it. The server names a delete among the changes of every page since the revision that
/// the client knows, so that it is done again at the next start, but by the copy's server id alone: it finds the row
/// only where the files hold the copy, not where they hold just the text's unsent row.
struct RefusedDelete {
    int client = 0;
    Target target;
    /// The newest message that a clear took on the server.
    Id upTo = 0;
    /// For a delete of one message, the server's copy of the typed text, by its place among the typed texts.
    std::optional<qsizetype> typed;
    Id copy = 0;
    std::optional<Instant> roomSince;
};

/// Messages that the server had put on a client's held socket before a clear of their conversation took them. They
/// arrive after the clear, shuffled among what was written since: the reply to the clear names no bound, the record of
/// it goes only to the user's other devices, and so nothing tells the client which of them the clear took.
struct HeldThroughClear {
    /// The newest message that the server had when the socket began to hold.
    Id after = 0;
    Id upTo = 0;
};

/// A clear made on another device of the user, whose record waits on this client's held socket. Let go reordered, the
/// record may come after what the server wrote after the clear, such as the echo of a text typed here since; it names
/// no bound, so the client clears those as well, and later pages go on from the rows around them. What came before the
/// record's last copy, and not again after it, may be missing from this client's conversation.
struct ClearRecordHeld {
    /// The socket that holds the record; one that is cut never lets it go.
    const standin::Socket* socket = nullptr;
    /// The messages that came before the record when the socket let it go; none while it holds it.
    std::optional<QSet<Id>> taken;
};

/// The body of a packet that the server wrote, or an empty object for a frame that is none.
QJsonObject bodyOf(const SocketMessage& message) {
    const SocketFrame frame =
        message.isText ? SocketFrame(QString::fromUtf8(message.bytes)) : SocketFrame(message.bytes);
    // Five digits of the command, then the body.
    return QJsonDocument::fromJson(decodeImWebSocketPayload(frame).mid(5).toUtf8()).object();
}

/// A server id, written as a number or a text.
Id idOf(const QJsonValue& value) {
    return value.toVariant().toLongLong();
}

/// Whether `value` holds the record of a clear of the conversation `chatlinkid`.
bool holdsClearRecord(const QJsonValue& value, Id chatlinkid) {
    if (value.isArray()) {
        return std::ranges::any_of(value.toArray(),
                                   [&](const QJsonValue& item) { return holdsClearRecord(item, chatlinkid); });
    }
    const QJsonObject object = value.toObject();
    if (idOf(object.value("biztype")) == 2 && idOf(object.value("syntype")) == 5 &&
        idOf(object.value("bizdata").toObject().value("chatlinkid")) == chatlinkid) {
        return true;
    }
    return std::ranges::any_of(object, [&](const QJsonValue& item) { return holdsClearRecord(item, chatlinkid); });
}

/// The messages of the conversation `chatlinkid` that `value` carries, as a push or in a page; an operation on one
/// brings none.
void addMessagesOf(const QJsonValue& value, Id chatlinkid, QSet<Id>& mids) {
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            addMessagesOf(item, chatlinkid, mids);
        }
        return;
    }
    const QJsonObject object = value.toObject();
    if (object.contains("oper")) {
        return;
    }
    if (object.contains("mid") && idOf(object.value("chatlinkid")) == chatlinkid) {
        mids.insert(idOf(object.value("mid")));
    }
    for (const QJsonValue& item : object) {
        addMessagesOf(item, chatlinkid, mids);
    }
}

/// How a client that is off ended.
enum class Off { running, ended, killed, signedOut };

/// What one seed found and did.
struct Outcome {
    QStringList faults;
    int typed = 0;
    int abandoned = 0;
    /// Client steps taken on the second route, after a fail-over.
    int stepsOnTheSpare = 0;
    int kills = 0;
    /// Kills that struck before one of the client's writes: in the middle of a transaction, or before it.
    int killsWithinWrites = 0;
    int signOuts = 0;
    int fullDiskPeriods = 0;
    int bursts = 0;
    int clears = 0;
    int recallsUnderWay = 0;
    /// Presses of retry, and the texts whose echo was lost.
    int retries = 0;
    int echoesLost = 0;
    bool keepsRepeats = false;
    bool secondDevice = false;
    /// What the simulation did and what the clients showed after each step.
    QStringList events;
};

/// The text of a run's events, short enough to compare runs by.
QString digestOf(const QStringList& events) {
    return QString::fromLatin1(
        QCryptographicHash::hash(events.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

/// The id that the sending client gave the message; a local row goes by it.
QString clientIdOf(const KivMessage& message) {
    const QString given = clientMessageIdOf(message.raw());
    return given.isEmpty() ? message.localId() : given;
}

QString stateOf(const KivMessage& message) {
    if (message.mid()) {
        return "delivered";
    }
    return messageSendFailed(message) ? "failed" : message.sending() ? "sending" : "local";
}

QString nameOf(const Target& target) {
    return QString("%1%2").arg(target.isGroup ? "group " : "user ").arg(target.id);
}

class World {
public:
    explicit World(quint32 seed) : _process(seed), _random({seed}) {
        _clock.setSettling([this] { _quiet(); });
        const Id a = chat.addUser("林晓");
        const Id b = chat.addFriend(a, "陈远");
        const Id c = chat.addFriend(a, "苏晴");
        const Id group = chat.addGroup(a, {b, c}).id;
        _uids = {a, b, c};
        _targets = {{toUser(b), toUser(c), toGroup(group)}, {toUser(a), toGroup(group)}, {toUser(a), toGroup(group)}};
        _outcome.keepsRepeats = chat.state.keepsRepeats = _random.below(3) == 0;
        QList<Id> devices = _uids;
        if (_random.below(2) == 0) {
            // The second device of one user is a client of its own, with the same conversations.
            const qsizetype user = qsizetype(_random.below(_uids.size()));
            devices.append(_uids[user]);
            _targets.push_back(_targets[std::size_t(user)]);
            _outcome.secondDevice = true;
        }
        _events.append(
            QString("the server %1 repeats; %2")
                .arg(_outcome.keepsRepeats ? "keeps" : "drops")
                .arg(_outcome.secondDevice
                         ? QString("user %1 has a second device, client %2").arg(devices.last()).arg(devices.size() - 1)
                         : QString("each user has one device")));
        for (qsizetype device = 0; device < devices.size(); ++device) {
            const Id uid = devices[device];
            Random* const own = _clientRandoms
                                    .emplace_back(std::make_unique<PrivateRandom>(
                                        std::initializer_list<quint32>{seed, quint32(uid), quint32(device)}))
                                    .get();
            _clients.push_back(std::make_unique<ChatDevice>(
                server, _clock, uid, [own](ChatController::Setup& setup) { setup.random = own; }));
            _clients.back()->start();
            _useBothRoutes(*_clients.back());
        }
        _open.resize(_clients.size());
        _off.resize(_clients.size(), Off::running);
        _killedCopies.resize(_clients.size());
        _noticesWereOff.resize(_clients.size());
        _shuffledSinceOpen.resize(_clients.size());
    }

    Outcome run() {
        try {
            for (int step = 0; step < kSteps; ++step) {
                const int index = int(_random.below(qint64(_clients.size())));
                const QString act = _off[std::size_t(index)] == Off::running ? _act(index) : _actWhileOff(index);
                _events.append(QString("step %1, client %2: %3").arg(step).arg(index).arg(act));
                _quiet();
                _clock.advance(std::chrono::milliseconds(_random.below(1500)));
                _quiet();
                for (std::size_t client = 0; client < _clients.size(); ++client) {
                    const std::optional<KivRouteEndpoint> route = _clients[client]->routes->activeRoute();
                    _outcome.stepsOnTheSpare += _off[client] == Off::running && route && route->routeId == "b" ? 1 : 0;
                }
                _observe();
            }
            _settle();
            _events.append("settled");
            _observe();
            _compare(Check::settled);
            _restartInOrder();
            _events.append("every client ended in order and started again");
            _observe();
            _compare(Check::restarted);
        } catch (...) {
            _outcome.faults.append("stopped: " + errorText(std::current_exception()) + " [stopped]");
        }
        _fullDisk.reset();
        _outcome.events = _events;
        return _outcome;
    }

    FakeClock _clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();

private:
    standin::Listener& _spare = server.addRoute({.host = "127.0.0.3"});

    ChatDevice& _client(int index) { return *_clients[std::size_t(index)]; }

    /// The texts typed into the open conversation that are neither echoed nor failed yet.
    /// Opens the conversation with `target` on the client, shown, as a tap on it does.
    void _show(int index, const Target& target) {
        ChatDevice& client = _client(index);
        client->openChat(client.chatWith(target));
        _quiet();
        client->setIosChatPageVisible(*client->activeChat(), client->activeChatGeneration(), true);
        _open[std::size_t(index)] = target;
        _shuffledSinceOpen[std::size_t(index)] = false;
    }

    void _abandonPending(int index) {
        ChatDevice& client = _client(index);
        if (!client.controller || !client->activeChat()) {
            return;
        }
        for (const KivMessage& message : client->messages()) {
            if (message.sending() && _typedById.contains(message.localId())) {
                _typed[_typedById[message.localId()]].abandoned = true;
            }
        }
    }

    /// Takes one step of a client that runs, and says what it was.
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
        switch (_random.below(31)) {
        case 0:
        case 1:
        case 2:
            return _openOne(index);
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: {
            // A user with nothing open opens a conversation to write in.
            const QString opened = _open[std::size_t(index)] ? QString() : _openOne(index) + ", then ";
            return opened + _type(index);
        }
        case 10:
            if (const QList<KivMessage> mine = own(); !mine.isEmpty()) {
                const KivMessage chosen = pick(mine);
                _tasks.push_back(client->recallMessage(chosen));
                return "recalls " + *chosen.mid();
            }
            return "has nothing to recall";
        case 11:
            if (const QList<KivMessage> mine = own(); !mine.isEmpty()) {
                const KivMessage chosen = pick(mine);
                _tasks.push_back(client->editTextMessage(chosen, QString("改%1").arg(++_count)));
                return "edits " + *chosen.mid();
            }
            return "has nothing to edit";
        case 12:
            if (const QList<KivMessage> mine = own(); !mine.isEmpty()) {
                const KivMessage chosen = pick(mine);
                _tasks.push_back(client->deleteMessages({chosen}));
                if (const auto typed = _typedById.constFind(clientIdOf(chosen)); typed != _typedById.cend()) {
                    if (_typed[*typed].client != index) {
                        _typed[*typed].deletedElsewhere = true;
                    } else if (_fullDisk) {
                        _refusedDeletes.push_back({.client = index,
                                                   .target = _typed[*typed].target,
                                                   .typed = *typed,
                                                   .copy = chosen.mid()->toLongLong()});
                    }
                }
                return "deletes " + *chosen.mid();
            }
            return "has nothing to delete";
        case 13:
            if (client->activeChat()) {
                _abandonPending(index);
                client->closeChat(*client->activeChat());
                _open[std::size_t(index)].reset();
                return "closes the conversation";
            }
            return "has no conversation to close";
        case 14:
            if (client->activeChat()) {
                const bool hide = _random.below(2) == 0;
                client->setIosChatPageVisible(*client->activeChat(), client->activeChatGeneration(), !hide);
                return hide ? "hides the conversation" : "shows the conversation";
            }
            return "has no conversation to hide";
        case 15:
            _abandonPending(index);
            _open[std::size_t(index)].reset();
            _endWithoutRoom(index);
            client.restart();
            _startOnTheClock(client);
            _useBothRoutes(client);
            return "restarts" + _retryAtStart(index);
        case 16:
            if (standin::Socket* const socket = client.socket()) {
                socket->cut();
                return "loses its socket";
            }
            return "is offline already";
        case 17:
            if (standin::Socket* const socket = client.socket()) {
                if (_held.contains(socket)) {
                    _releaseShuffled(*socket);
                    return "gets what its socket held, reordered";
                }
                _hold(index, *socket);
                return "has its socket held";
            }
            return "is offline";
        case 18: {
            // The next request's reply is lost, after the server has done what it asked.
            static const QStringList paths{"*", "/chat/msgOper.tio_x", "/pcmsg/editTextMsg.tio_x"};
            const QString path = paths[qsizetype(_random.below(paths.size()))];
            server.script(path).cutReply();
            return "will lose the reply to " + path;
        }
        case 19:
            return _toggleOutage();
        case 20:
            return _kill(index);
        case 21:
            return _signOut(index);
        case 22:
            return _toggleFullDisk();
        case 23:
            return _clearHistory(index);
        case 24:
            return _recallUnderWay(index);
        case 25:
            return _toggleLosingTexts();
        case 26:
            return _retry(index);
        case 27:
            return _loseEcho(index);
        case 28:
            return _endUnderWay(index);
        default:
            return _wait();
        }
    }

    /// Takes one step while the client is off: the world goes on without it.
    QString _actWhileOff(int index) {
        switch (_random.below(5)) {
        case 0:
        case 1:
            return _burst(index);
        case 2: {
            const QString back = _comeBack(index);
            return back + _retryAtStart(index);
        }
        case 3:
            return _toggleFullDisk();
        default:
            return _wait();
        }
    }

    QString _openOne(int index) {
        _abandonPending(index);
        const QList<Target>& targets = _targets[std::size_t(index)];
        const Target target = targets[qsizetype(_random.below(targets.size()))];
        _show(index, target);
        return "opens " + nameOf(target);
    }

    /// Types a text into the open conversation.
    QString _type(int index) {
        ChatDevice& client = _client(index);
        const QString text = QString("第%1条 来自%2").arg(++_count).arg(index);
        if (!client->sendText(text)) {
            return "cannot send " + text + ": " + client->error().value_or("");
        }
        const QString clientId = client->messages().last().localId();
        _typedById.insert(clientId, _typed.size());
        _typed.append({.client = index,
                       .target = *_open[std::size_t(index)],
                       .clientId = clientId,
                       .roomSinceTyped = !_fullDisk});
        return "sends " + text + " as " + clientId;
    }

    /// The own texts that the open conversation shows as failed, with their retry.
    QList<KivMessage> _failedShown(int index) {
        ChatDevice& client = _client(index);
        QList<KivMessage> failed;
        if (!client.controller || !client->activeChat()) {
            return failed;
        }
        for (const KivMessage& message : client->messages()) {
            if (!message.mid() && messageSendFailed(message) && message.senderUid() == QString::number(client.uid)) {
                failed.append(message);
            }
        }
        return failed;
    }

    /// A press of a failed text's retry, as the user sees the text.
    void _press(int index, const KivMessage& shown) {
        _client(index)->retryMessage(shown);
        ++_outcome.retries;
    }

    /// The user presses retry on a failed text of the open conversation: once, twice in a row before the screen
    /// changes, or while an older page loads.
    QString _retry(int index) {
        ChatDevice& client = _client(index);
        const QList<KivMessage> failed = _failedShown(index);
        if (failed.isEmpty()) {
            return "has no failed text to retry";
        }
        const KivMessage chosen = failed[qsizetype(_random.below(failed.size()))];
        const QString id = clientIdOf(chosen);
        switch (_random.below(3)) {
        case 0:
            _press(index, chosen);
            _press(index, chosen);
            return "retries " + id + " twice in a row";
        case 1:
            if (client->canLoadOlderMessages()) {
                client->loadOlderMessages();
                _press(index, chosen);
                return "retries " + id + " while an older page loads";
            }
            break;
        default:
            break;
        }
        _press(index, chosen);
        return "retries " + id;
    }

    /// Right after a start the user opens a conversation where a text of theirs may show as failed, and presses retry
    /// on every failed text at once: before the page that holds the server's copy loads, or even before the newest.
    QString _retryAtStart(int index) {
        if (_off[std::size_t(index)] != Off::running || _random.below(3) == 0) {
            return {};
        }
        QList<Target> candidates;
        for (const Typed& typed : _typed) {
            if (typed.client == index && (typed.abandoned || typed.echoLost) && !typed.cleared &&
                !candidates.contains(typed.target)) {
                candidates.append(typed.target);
            }
        }
        if (candidates.isEmpty()) {
            return {};
        }
        const Target target = candidates[qsizetype(_random.below(candidates.size()))];
        _show(index, target);
        const bool atOnce = _random.below(3) == 0;
        if (!atOnce) {
            _quiet();
        }
        const QList<KivMessage> failed = _failedShown(index);
        for (const KivMessage& message : failed) {
            _press(index, message);
        }
        return QString(", opens %1 and retries its %2 failed texts %3")
            .arg(nameOf(target))
            .arg(failed.size())
            .arg(atOnce ? "before its newest page shows" : "once its newest page shows");
    }

    /// The server takes a text, but nothing that names it comes back: not its echo, nor the page that the client asks
    /// for after a send. The text times out, and the user may press its retry at once.
    QString _loseEcho(int index) {
        ChatDevice& client = _client(index);
        standin::Socket* const socket = client.socket();
        if (!socket || _held.contains(socket)) {
            return "cannot lose an echo now";
        }
        QString what = _open[std::size_t(index)] ? QString() : _openOne(index) + ", then ";
        socket->hold();
        const qsizetype typed = _typed.size();
        what += _type(index);
        if (_typed.size() == typed) {
            socket->release();
            return what;
        }
        const QByteArray clientId = _typed[typed].clientId.toUtf8();
        _quiet();
        // Past the page that the client asks for after a send.
        _clock.advance(1500ms);
        socket->release([&clientId](QList<SocketMessage>& messages) {
            messages.removeIf([&clientId](const SocketMessage& message) { return message.bytes.contains(clientId); });
        });
        _quiet();
        if (_serverCopyOf(_typed[typed])) {
            _typed[typed].echoLost = true;
            ++_outcome.echoesLost;
            what += ", whose echo is lost";
        }
        // Past its time-out.
        _clock.advance(15s);
        _quiet();
        const QList<KivMessage> failed = _failedShown(index);
        const auto shown = std::ranges::find(failed, _typed[typed].clientId, &KivMessage::localId);
        if (shown == failed.end()) {
            return what + ", and sees it settle";
        }
        if (_random.below(3) == 0) {
            return what + ", and sees it fail";
        }
        _press(index, *shown);
        return what + ", sees it fail and retries it";
    }

    /// The user types a text whose echo does not come, and the client ends: in order, by a kill or by a sign-out.
    /// Meanwhile the peer writes more than a page, so that at the next start the server's copy, if it took the text,
    /// is on an older page than the newest.
    QString _endUnderWay(int index) {
        ChatDevice& client = _client(index);
        standin::Socket* const socket = client.socket();
        if (!socket) {
            return "is offline, so it cannot end with a text under way";
        }
        QString what = _open[std::size_t(index)] ? QString() : _openOne(index) + ", then ";
        const Target target = *_open[std::size_t(index)];
        if (!_held.contains(socket)) {
            _hold(index, *socket);
            what += "has its socket held, ";
        }
        what += _type(index);
        _quiet();
        switch (_random.below(3)) {
        case 0:
            what += ", " + _endInOrder(index);
            break;
        case 1:
            what += ", " + _kill(index);
            break;
        default:
            what += ", " + _signOut(index);
            break;
        }
        return what + ", and " + _burstIn(index, target, kMostInAShortBurst);
    }

    QString _wait() {
        const qint64 wait = _random.below(8000);
        _clock.advance(std::chrono::milliseconds(wait));
        return QString("waits %1 ms").arg(wait);
    }

    /// An outage of the first route, or its end.
    QString _toggleOutage() {
        if (_outage) {
            server.listener().start();
        } else {
            server.listener().stop();
        }
        _outage = !_outage;
        return _outage ? "sees the first route go down" : "sees the first route come back";
    }

    /// The server takes texts and loses them on their way in, or stops doing so.
    QString _toggleLosingTexts() {
        _losingTexts = !_losingTexts;
        if (_losingTexts) {
            chat.gateway.ignored = {standin::Command::SendToPeer, standin::Command::SendToGroup};
            return "sees the server lose texts on their way in";
        }
        chat.gateway.ignored.clear();
        return "sees the server keep texts again";
    }

    /// A full disk for every client's messages and preferences, or room again.
    QString _toggleFullDisk() {
        if (_fullDisk) {
            _fullDisk.reset();
            for (Typed& typed : _typed) {
                if (!typed.roomSinceTyped && _off[std::size_t(typed.client)] == Off::running) {
                    typed.roomSinceTyped = true;
                    typed.roomSince = _clock.now();
                }
            }
            for (RefusedDelete& refused : _refusedDeletes) {
                if (!refused.roomSince && _off[std::size_t(refused.client)] == Off::running) {
                    refused.roomSince = _clock.now();
                }
            }
            return "sees room on the disk again";
        }
        for (Typed& typed : _typed) {
            // Room that is gone again before the client could have noticed it never let the client keep the text,
            // unless a write that it did meanwhile took it.
            if (typed.roomSince && _clock.now() - *typed.roomSince < StoreWriteBehind::kWriteRetry) {
                typed.roomSinceTyped = _off[std::size_t(typed.client)] == Off::running &&
                                       _holdsRow(_client(typed.client).database(), typed.clientId);
                typed.roomSince.reset();
            }
        }
        for (RefusedDelete& refused : _refusedDeletes) {
            // Nor did it let the client do a refused delete again.
            if (refused.roomSince && _clock.now() - *refused.roomSince < StoreWriteBehind::kWriteRetry) {
                refused.roomSince.reset();
            }
        }
        _fullDisk.emplace(_disk);
        ++_outcome.fullDiskPeriods;
        return "sees the disk fill up";
    }

    /// A kill: the files that the next start opens, and when it struck.
    struct Kill {
        QString copy;
        Instant at;
    };

    /// The client ends, and what it showed of the texts, and the history clears, that never met room on the disk is
    /// lost with it. An orderly end writes them again, so only a kill loses those whose room the client had yet to
    /// notice, and of the texts only those that no write took meanwhile.
    void _endWithoutRoom(int index, const std::optional<Kill>& kill = std::nullopt) {
        const Instant now = kill ? kill->at : _clock.now();
        const auto unnoticed = [&](const std::optional<Instant>& roomSince) {
            return kill && roomSince && now - *roomSince < StoreWriteBehind::kWriteRetry;
        };
        for (Typed& typed : _typed) {
            if (typed.client == index && !typed.mayBeGone) {
                typed.mayBeGone =
                    !typed.roomSinceTyped || (unnoticed(typed.roomSince) && !_holdsRow(kill->copy, typed.clientId));
            }
        }
        // A clear that the disk never took ends with the client: the stored history it was to take stays. So does the
        // unsent row of a text whose copy the disk never took either.
        std::erase_if(_refusedDeletes, [&](const RefusedDelete& refused) {
            if (refused.client != index) {
                return false;
            }
            if (refused.roomSince && !unnoticed(refused.roomSince)) {
                return true;
            }
            if (!refused.typed) {
                Id& upTo = _lostClears[{index, refused.target}];
                upTo = std::max(upTo, refused.upTo);
            } else if (!(kill ? _holdsCopy(kill->copy, refused.copy)
                              : _readsCopy(_client(index).database(), refused.copy))) {
                _typed[*refused.typed].deletedUnstored = true;
            }
            return true;
        });
    }

    /// Ends the client as a kill does: it says nothing more, and its files stay as they were before one of its next
    /// writes, maybe in the middle of a transaction. The user may have typed a text just before, whose write the kill
    /// may cut short. The next start opens those files.
    QString _kill(int index) {
        ChatDevice& client = _client(index);
        const Instant killedAt = _clock.now();
        if (standin::Socket* const socket = client.socket()) {
            socket->cut();
        }
        const int writes = int(_random.below(kWritesBeforeAKill + 1));
        const QString copy = testPath(QString("client-%1-killed-%2.db").arg(index).arg(++_outcome.kills));
        _disk.copyBeforeWrite(client.database(), copy, writes);
        QString typed;
        if (_open[std::size_t(index)] && _random.below(2) == 0) {
            typed = _type(index) + ", and ";
        }
        _abandonPending(index);
        _open[std::size_t(index)].reset();
        // The client's own ending runs on, but only the copy taken at the kill counts.
        client.end();
        // The copy is no write of the client's, so it is made with room on the disk.
        const bool full = _fullDisk.has_value();
        _fullDisk.reset();
        const bool struck = _disk.finishCopy();
        _endWithoutRoom(index, Kill{.copy = copy, .at = killedAt});
        if (!typed.isEmpty() && typed.startsWith("sends") && !_holdsRow(copy, _typed.last().clientId)) {
            // Shown, but killed before its write was complete.
            _typed.last().mayBeGone = true;
            typed += "before its write is complete ";
        }
        if (full) {
            _fullDisk.emplace(_disk);
        }
        _outcome.killsWithinWrites += struck ? 1 : 0;
        _killedCopies[std::size_t(index)] = copy;
        _off[std::size_t(index)] = Off::killed;
        return typed + (struck ? QString("is killed before its write %1 from then").arg(writes + 1)
                               : QString("is killed after all its %1 or fewer writes").arg(writes));
    }

    /// Whether a next start over the files would find the row of that client id: they are copied, so that looking
    /// leaves them as they are, and opened as the client opens them.
    [[nodiscard]] static bool _holdsRow(const QString& database, const QString& clientId) {
        return _holds(database, "SELECT count(*) FROM chat_message_cache WHERE local_id = ?1", clientId);
    }

    /// The same for a row of the server's copy with that id.
    [[nodiscard]] static bool _holdsCopy(const QString& database, Id mid) {
        return _holds(database, kCopyRows, QString::number(mid));
    }

    /// Whether the files of a client that runs hold a row of the server's copy with that id. They are read where they
    /// are, by a reader beside the client's store: it writes nothing, so that it works on a full disk and leaves the
    /// disk full for the client, and it sees what the store has committed, which is what a next start finds.
    [[nodiscard]] static bool _readsCopy(const QString& database, Id mid) {
        try {
            sqlite::Database file(database);
            sqlite::Query rows = file.query(kCopyRows, QString::number(mid));
            return rows.next() && rows.integer(0) > 0;
        } catch (const DatabaseException&) {
            // A reader may have to write to open files that were left mid-way, as after a kill. Where it cannot read
            // them, the text is owed no allowance.
            return true;
        }
    }

    static constexpr std::string_view kCopyRows = "SELECT count(*) FROM chat_message_cache WHERE mid = ?1";

    [[nodiscard]] static bool _holds(const QString& database, std::string_view count, const QString& value) {
        const QString looked = database + ".looked-at.db";
        copyDatabaseFiles(database, looked);
        try {
            sqlite::Database file(looked);
            sqlite::Query rows = file.query(count, value);
            return rows.next() && rows.integer(0) > 0;
        } catch (const DatabaseException&) {
            // A file that was never written has no table.
            return false;
        }
    }

    QString _signOut(int index) {
        // The session ends as a quit does: what the disk never took goes with it.
        _endWithoutRoom(index);
        _abandonPending(index);
        _open[std::size_t(index)].reset();
        _client(index).signOut();
        _off[std::size_t(index)] = Off::signedOut;
        ++_outcome.signOuts;
        return "signs out";
    }

    /// The user ends the program in order, as from its menu.
    QString _endInOrder(int index) {
        _endWithoutRoom(index);
        _abandonPending(index);
        _open[std::size_t(index)].reset();
        _client(index).end();
        _off[std::size_t(index)] = Off::ended;
        return "ends in order";
    }

    /// Starts the client again after an end or a kill, or signs it in again after a sign-out.
    QString _comeBack(int index) {
        ChatDevice& client = _client(index);
        QString what;
        if (_off[std::size_t(index)] == Off::signedOut) {
            try {
                client.signIn();
            } catch (const UnwritableDataFolderException&) {
                return "cannot sign in, as its preferences take no writes";
            }
            what = "signs in again";
        } else if (_off[std::size_t(index)] == Off::ended) {
            client.restartWithDatabase(client.database());
            what = "starts again";
        } else {
            client.restartWithDatabase(_killedCopies[std::size_t(index)]);
            what = "starts again after the kill";
        }
        _off[std::size_t(index)] = Off::running;
        _startOnTheClock(client);
        _useBothRoutes(client);
        return what;
    }

    /// Someone in one of the client's conversations writes more than a page while the client is off.
    QString _burst(int index) {
        const QList<Target>& targets = _targets[std::size_t(index)];
        return _burstIn(index, targets[qsizetype(_random.below(targets.size()))], kMostInABurst);
    }

    QString _burstIn(int index, const Target& target, int most) {
        const Id uid = _client(index).uid;
        Id sender = target.id;
        if (target.isGroup) {
            QList<Id> others = _uids;
            others.removeOne(uid);
            sender = others[qsizetype(_random.below(others.size()))];
        }
        const Target toward = target.isGroup ? target : toUser(uid);
        const int count = kFewestInABurst + int(_random.below(most - kFewestInABurst + 1));
        for (int number = 1; number <= count; ++number) {
            chat.say(sender, toward, QString("%1 连发第%2条").arg(sender).arg(number));
        }
        ++_outcome.bursts;
        return QString("is off while %1 writes %2 texts in %3").arg(sender).arg(count).arg(nameOf(target));
    }

    /// The user deletes one of the conversations with its history, as from the list.
    QString _clearHistory(int index) {
        ChatDevice& client = _client(index);
        const QList<Target>& targets = _targets[std::size_t(index)];
        const Target target = targets[qsizetype(_random.below(targets.size()))];
        if (_open[std::size_t(index)] == target) {
            _abandonPending(index);
            client->closeChat(*client->activeChat());
            _open[std::size_t(index)].reset();
        }
        const Id clearedBefore = chat.state.link(client.uid, target).clearedUpTo;
        // A clear of a history without messages moves no bound, but touches the list as any clear does.
        const qint64 listBefore = chat.state.mailbox(client.uid).indexVersion;
        const QList<standin::chat::Message> heldBefore = chat.messages(client.uid, target);
        const Task<> deleted = client->deleteChatSession(client.chatWith(target), true);
        _tasks.push_back(deleted);
        _quiet();
        // A delete that the user is told failed leaves the history where it was, even where the server had none.
        if (deleted.isDone()) {
            try {
                deleted.result();
            } catch (const std::exception& failure) {
                if (chat.state.mailbox(client.uid).indexVersion != listBefore) {
                    _tellOtherDevices(index, target, heldBefore);
                }
                if (chat.state.link(client.uid, target).clearedUpTo != clearedBefore) {
                    for (Typed& typed : _typed) {
                        typed.clearedUnawares =
                            typed.clearedUnawares || (typed.client == index && typed.target == target);
                    }
                    // Nothing the server sends this device tells it of the clear: an empty newest page is no proof
                    // against the rows it holds, so what it held of the cleared history may go on showing.
                    QSet<QString>& untold = _untoldClears[{index, target}];
                    for (const standin::chat::Message& message : heldBefore) {
                        untold.insert(QString::number(message.mid));
                    }
                }
                return "cannot delete " + nameOf(target) + " with its history: " + QString::fromUtf8(failure.what());
            }
        }
        const standin::chat::Link& link = chat.state.link(client.uid, target);
        if (link.clearedUpTo == clearedBefore && link.thread->lastMid() != clearedBefore) {
            return "cannot delete " + nameOf(target) + " with its history";
        }
        _tellOtherDevices(index, target, heldBefore);
        for (Typed& typed : _typed) {
            if (typed.client == index && typed.target == target) {
                typed.cleared = true;
                typed.clearedFromDisk = typed.clearedFromDisk || !_fullDisk;
            }
        }
        standin::Socket* const socket = client.socket();
        const auto heldSocket = socket ? _held.constFind(socket) : _held.cend();
        if (heldSocket != _held.cend()) {
            _heldThroughClears[{index, target}] = {.after = *heldSocket, .upTo = link.clearedUpTo};
        } else {
            _heldThroughClears.erase({index, target});
        }
        if (_fullDisk) {
            _refusedDeletes.push_back({.client = index, .target = target, .upTo = link.clearedUpTo});
        } else {
            _lostClears.erase({index, target});
        }
        _untoldClears.erase({index, target});
        ++_outcome.clears;
        return "deletes " + nameOf(target) + " with its history";
    }

    /// The server tells the user's other devices of a history clear once, and only those that are connected. One
    /// that is off, whose socket holds what the server sends, or whose disk is full may never clear what it stored:
    /// the cleared history may go on showing there, and what it typed there may show or be gone.
    void _tellOtherDevices(int index, const Target& target, const QList<standin::chat::Message>& heldBefore) {
        for (int other = 0; other < int(_clients.size()); ++other) {
            if (other == index || _client(other).uid != _client(index).uid) {
                continue;
            }
            for (Typed& typed : _typed) {
                typed.clearedElsewhere = typed.clearedElsewhere || (typed.client == other && typed.target == target);
            }
            standin::Socket* const socket =
                _off[std::size_t(other)] == Off::running ? _client(other).socket() : nullptr;
            if (socket && _held.contains(socket)) {
                _heldClearRecords[{other, target}] = {.socket = socket};
            }
            if (!socket || _held.contains(socket) || _fullDisk) {
                QSet<QString>& untold = _untoldClears[{other, target}];
                for (const standin::chat::Message& message : heldBefore) {
                    untold.insert(QString::number(message.mid));
                }
            }
        }
    }

    /// The user's other device recalls a text that the server has taken but whose echo has not come here yet. The
    /// server names it by the id its sender gave it, too.
    QString _recallUnderWay(int index) {
        ChatDevice& client = _client(index);
        const auto textsUnderWay = [&] {
            QList<qsizetype> found;
            for (const KivMessage& message : client->messages()) {
                const auto typed = _typedById.constFind(message.localId());
                if (message.sending() && typed != _typedById.cend() && !_typed[*typed].recalledUnderWay &&
                    _serverCopyOf(_typed[*typed])) {
                    found.append(*typed);
                }
            }
            return found;
        };
        QList<qsizetype> underWay = textsUnderWay();
        QString typedFirst;
        standin::Socket* const socket = client.socket();
        if (underWay.isEmpty() && _open[std::size_t(index)] && socket) {
            // The echo of a text that the user types now is held, so that the text stays under way.
            if (!_held.contains(socket)) {
                _hold(index, *socket);
            }
            typedFirst = "has its socket held, " + _type(index) + ", and ";
            _quiet();
            underWay = textsUnderWay();
        }
        if (underWay.isEmpty()) {
            return typedFirst + "has no text under way that the server has";
        }
        Typed& typed = _typed[underWay[qsizetype(_random.below(underWay.size()))]];
        const Id mid = _serverCopyOf(typed)->mid;
        try {
            chat.recall(client.uid, typed.target, mid);
        } catch (const std::exception& refusal) {
            return "cannot have " + typed.clientId + " recalled: " + QString::fromUtf8(refusal.what());
        }
        const standin::chat::Link& link = chat.state.link(client.uid, typed.target);
        QJsonObject body{{"oper", int(standin::chat::OperationKind::Recall)},
                         {"chatlinkid", QString::number(link.id)},
                         {"operbizdata", typed.clientId},
                         {"uid", QString::number(client.uid)}};
        if (typed.target.isGroup) {
            body["g"] = QString::number(typed.target.id);
        }
        chat.push(client.uid,
                  int(typed.target.isGroup ? standin::Command::GroupSync : standin::Command::MessageOperation), body);
        typed.recalledUnderWay = true;
        ++_outcome.recallsUnderWay;
        return typedFirst +
               QString("has %1, still under way, recalled from another device as %2").arg(typed.clientId).arg(mid);
    }

    /// The server's message that carries the typed text's client id, if it took the text.
    const standin::chat::Message* _serverCopyOf(const Typed& typed) {
        for (const auto& [mid, message] : chat.state.link(_client(typed.client).uid, typed.target).thread->messages) {
            if (message.clientId == typed.clientId) {
                return &message;
            }
        }
        return nullptr;
    }

    /// Holds what the server sends to the client, noting how far the server's messages had come.
    void _hold(int index, standin::Socket& socket) {
        Id newest = 0;
        for (const Target& target : _targets[std::size_t(index)]) {
            newest = std::max(newest, chat.state.thread(_client(index).uid, target).lastMid());
        }
        socket.hold();
        _held.insert(&socket, newest);
        _heldFor.insert(&socket, index);
    }

    /// A client whose recall-notice switch is off, as every switch is after a load of them failed, removes a recalled
    /// message from its history and records a delete of it in its store, which keeps the row out from then on, so
    /// that the stored history shows without it once the switch is on again. What the server recalled may therefore
    /// be missing for a client whose switch was off at the start or end of any step after the recall, whether or not
    /// it had shown the recall before: a page that carries the server's operations, as the first after a sign-in or
    /// a restart does, tells it again, and which page did is not for the simulation to know. A recall while the
    /// client is off counts at the step in which it runs again.
    void _noteRecallsWhileNoticesOff(std::size_t index) {
        if (_off[index] != Off::running) {
            _noticesWereOff[index] = false;
            return;
        }
        const bool off = !_clients[index]->controller->featureFlags().isOpenBackMsgNotify;
        if (off || _noticesWereOff[index]) {
            for (const Target& target : _targets[index]) {
                for (const auto& [mid, message] : chat.state.thread(_clients[index]->uid, target).messages) {
                    if (message.recalled) {
                        _recalledWhileNoticesOff.insert({int(index), mid});
                    }
                }
            }
        }
        _noticesWereOff[index] = off;
    }

    /// Notes what each client shows: its connection, its open conversation and its newest messages.
    void _observe() {
        QStringList shown;
        for (std::size_t index = 0; index < _clients.size(); ++index) {
            _noteRecallsWhileNoticesOff(index);
            if (_off[index] != Off::running) {
                shown.append(QString("client %1: off").arg(index));
                continue;
            }
            const ChatController& controller = *_clients[index]->controller;
            _checkPlaces(int(index));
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

    /// While the client runs, every delivered row of its open conversation stands where the server ranks it. Live
    /// messages that came reordered stand as they came until the conversation is opened again.
    void _checkPlaces(int index) {
        const ChatController& controller = *_client(index).controller;
        if (!controller.activeChat() || _shuffledSinceOpen[std::size_t(index)]) {
            return;
        }
        std::optional<KivMessage> previous;
        for (const KivMessage& message : controller.messages()) {
            if (!message.mid() || message.chatlinkid() != controller.activeChat()->chatlinkid()) {
                continue;
            }
            if (previous && message.mid()->toLongLong() < previous->mid()->toLongLong() &&
                _misplaced.insert({index, *message.mid()}).second) {
                _outcome.faults.append(QString("client %1, after “%2”: %3 %4 stands after %5, which the server ranks "
                                               "after it [place]")
                                           .arg(index)
                                           .arg(_events.last(), clientIdOf(message), *message.mid(), *previous->mid()));
            }
            previous = message;
        }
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
        const int client = _heldFor.take(&socket);
        _shuffledSinceOpen[std::size_t(client)] = true;
        socket.release([this, &socket, client](QList<SocketMessage>& messages) {
            for (qsizetype index = messages.size() - 1; index > 0; --index) {
                messages.swapItemsAt(index, qsizetype(_random.below(index + 1)));
            }
            if (!messages.isEmpty() && _random.below(2) == 0) {
                messages.append(messages[qsizetype(_random.below(messages.size()))]);
            }
            _noteClearRecordsLetGo(socket, client, messages);
        });
    }

    /// Notes, for each clear whose record the socket held, what comes before the record's last copy and not after it.
    void _noteClearRecordsLetGo(const standin::Socket& socket, int client, const QList<SocketMessage>& messages) {
        for (auto& [at, record] : _heldClearRecords) {
            if (record.socket != &socket || record.taken || !socket.isOpen()) {
                continue;
            }
            const Id chatlinkid = chat.state.link(_client(client).uid, at.second).id;
            QSet<Id> taken;
            for (const SocketMessage& message : messages) {
                const QJsonObject body = bodyOf(message);
                if (holdsClearRecord(body, chatlinkid)) {
                    record.taken = taken;
                }
                QSet<Id> carried;
                addMessagesOf(body, chatlinkid, carried);
                taken.unite(carried);
                if (record.taken) {
                    record.taken->subtract(carried);
                }
            }
        }
    }

    void _settle() {
        _fullDisk.reset();
        if (std::exchange(_losingTexts, false)) {
            chat.gateway.ignored.clear();
        }
        if (std::exchange(_outage, false)) {
            server.listener().start();
        }
        for (int index = 0; index < int(_clients.size()); ++index) {
            if (_off[std::size_t(index)] != Off::running) {
                _events.append(QString("client %1 %2").arg(index).arg(_comeBack(index)));
            }
            if (_off[std::size_t(index)] != Off::running) {
                throw Error(QString("Client %1 cannot come back with room on the disk").arg(index));
            }
        }
        for (standin::Socket* socket : _held.keys()) {
            _releaseShuffled(*socket);
        }
        _letSettle();
        // A refusal, such as recalling what the user has just deleted, is the user's to read, not a fault.
        for (const Task<>& task : _tasks) {
            waitUntil([&] { return task.isDone(); });
            try {
                task.result();
            } catch (...) {
            }
        }
    }

    /// Lets every client connect and the server and the clients answer all that is asked, in a few rounds.
    void _letSettle() {
        for (int round = 0; round < 3; ++round) {
            for (const auto& client : _clients) {
                client->waitUntilConnected();
            }
            _clock.advance(20s);
            for (const auto& client : _clients) {
                client->roundTrip();
            }
            for (std::size_t index = 0; index < _clients.size(); ++index) {
                _noteRecallsWhileNoticesOff(index);
            }
        }
    }

    /// Ends every client in order, after the last settle, and starts it again over what it stored.
    void _restartInOrder() {
        for (int index = 0; index < int(_clients.size()); ++index) {
            ChatDevice& client = _client(index);
            _open[std::size_t(index)].reset();
            client.restart();
            _startOnTheClock(client);
            _useBothRoutes(client);
        }
        _letSettle();
    }

    /// Where a client shows the rows that carry one client id.
    struct Shown {
        QList<Target> delivered;
        QList<Target> failed;
        QList<Target> otherwise;
        /// The notice that a text was recalled while under way, which carries no server id.
        QList<Target> notices;
    };

    /// The end is checked once all has settled, and again once every client has ended in order and started again.
    enum class Check { settled, restarted };

    void _compare(Check check) {
        _checkedAt = check == Check::restarted ? "after the orderly restart, " : "";
        std::vector<QHash<QString, Shown>> shownByClient(_clients.size());
        for (int index = 0; index < int(_clients.size()); ++index) {
            ChatDevice& client = _client(index);
            for (const Target& target : _targets[std::size_t(index)]) {
                client.open(target);
                client.loadAllOlderMessages();
                _compareOne(index, target, shownByClient[std::size_t(index)]);
            }
        }
        for (const Typed& typed : _typed) {
            _compareTyped(typed, shownByClient[std::size_t(typed.client)].value(typed.clientId));
            if (check == Check::restarted) {
                _compareHandedIn(typed);
            } else {
                ++_outcome.typed;
                _outcome.abandoned += typed.abandoned ? 1 : 0;
            }
        }
    }

    /// The server was handed a typed text at most once, and holds it at most once: a retry never sends what the
    /// server already holds. A delete of the conversation that its client was told had failed, a delete of the
    /// conversation or the copy that another device made, or one of the copy that this client ended with while its
    /// files held only the text's unsent row, hides the copy from all the client can ask, so that it may be sent
    /// again.
    void _compareHandedIn(const Typed& typed) {
        const Id uid = _client(typed.client).uid;
        const standin::chat::Thread& thread = *chat.state.link(uid, typed.target).thread;
        const int handed = thread.handInsBySenderAndClientId.value({uid, typed.clientId});
        const auto held = std::ranges::count_if(thread.messages, [&](const auto& entry) {
            return entry.second.sender == uid && entry.second.clientId == typed.clientId;
        });
        if ((handed > 1 || held > 1) && !typed.clearedUnawares && !typed.clearedElsewhere && !typed.deletedElsewhere &&
            !typed.deletedUnstored) {
            _outcome.faults.append(QString("client %1, %2 typed in %3: the server was handed it %4 times and holds %5 "
                                           "copies [handed again]")
                                       .arg(typed.client)
                                       .arg(typed.clientId, nameOf(typed.target))
                                       .arg(handed)
                                       .arg(held));
        }
    }

    /// Checks one conversation, every page of it, against the server, and notes where each client id shows.
    void _compareOne(int index, const Target& target, QHash<QString, Shown>& shownById) {
        ChatDevice& client = _client(index);
        QStringList& faults = _outcome.faults;
        const QString where = QString("%1client %2, conversation %3: ").arg(_checkedAt).arg(index).arg(nameOf(target));
        const qsizetype faultsBefore = faults.size();
        QStringList expected;
        QHash<QString, standin::chat::Message> held;
        for (const standin::chat::Message& message : chat.messages(client.uid, target)) {
            expected.append(QString::number(message.mid));
            held.insert(QString::number(message.mid), message);
        }
        const auto lost = _lostClears.find({index, target});
        const auto untold = _untoldClears.find({index, target});
        const auto heldThrough = _heldThroughClears.find({index, target});
        const auto leftByClear = [&](const QString& mid) {
            const Id id = mid.toLongLong();
            return !held.contains(mid) && ((lost != _lostClears.end() && id <= lost->second) ||
                                           (untold != _untoldClears.end() && untold->second.contains(mid)) ||
                                           (heldThrough != _heldThroughClears.end() && id > heldThrough->second.after &&
                                            id <= heldThrough->second.upTo));
        };
        QStringList shown;
        std::optional<KivMessage> previous;
        std::optional<KivMessage> previousDelivered;
        for (const KivMessage& message : client->messages()) {
            if (message.chatlinkid() != client->activeChat()->chatlinkid()) {
                faults.append(where + "message " + message.text() + " from another conversation [misplaced]");
            }
            if (isSystemMessage(message) && !message.mid()) {
                // The local notice of a text that was recalled while under way stands for the text.
                if (_typedById.contains(clientIdOf(message))) {
                    shownById[clientIdOf(message)].notices.append(target);
                }
                continue;
            }
            if (previous && message.timeRank() < previous->timeRank()) {
                faults.append(where + stateOf(message) + " " + clientIdOf(message) + " at " + message.time() +
                              " stands after " + stateOf(*previous) + " " + clientIdOf(*previous) + " at " +
                              previous->time() + " [out of time order]");
            }
            if (message.mid() && previousDelivered &&
                message.mid()->toLongLong() < previousDelivered->mid()->toLongLong()) {
                faults.append(where + clientIdOf(message) + " " + *message.mid() + " stands after " +
                              *previousDelivered->mid() + ", which the server ranks after it [place]");
            }
            previous = message;
            if (message.mid()) {
                previousDelivered = message;
            }
            Shown& rows = shownById[clientIdOf(message)];
            if (message.mid()) {
                if (!leftByClear(*message.mid())) {
                    shown.append(*message.mid());
                }
                rows.delivered.append(target);
                const auto found = held.constFind(*message.mid());
                if (found != held.cend() && found->recalled != message.recalled()) {
                    faults.append(where + *message.mid() + (found->recalled ? " is recalled" : " is not recalled") +
                                  " on the server [recall]");
                } else if (found != held.cend() && !found->recalled &&
                           found->type == standin::chat::ContentType::Text && found->content != message.text()) {
                    faults.append(where + *message.mid() + " reads " + message.text() + " where the server has " +
                                  found->content + " [content]");
                }
            } else if (messageSendFailed(message)) {
                rows.failed.append(target);
            } else {
                rows.otherwise.append(target);
                faults.append(where + message.localId() + " " + message.text() +
                              " is neither delivered nor failed [unsettled]");
            }
        }
        const auto heldRecord = _heldClearRecords.find({index, target});
        const auto takenByHeldRecord = [&](const QString& mid) {
            return heldRecord != _heldClearRecords.end() && heldRecord->second.taken &&
                   heldRecord->second.taken->contains(mid.toLongLong());
        };
        expected.removeIf([&](const QString& mid) {
            return ((held.value(mid).recalled && _recalledWhileNoticesOff.contains({index, mid.toLongLong()})) ||
                    takenByHeldRecord(mid)) &&
                   !shown.contains(mid);
        });
        if (shown != expected) {
            faults.append(where + "shows " + shown.join(',') + " where the server has " + expected.join(',') +
                          " [server list]");
        }
        if (faults.size() > faultsBefore) {
            QStringList lines;
            for (const KivMessage& message : client->messages()) {
                lines.append(QString("%1 %2 %3%4%5 %6")
                                 .arg(message.mid().value_or("-"), clientIdOf(message), message.time())
                                 .arg(messageSendFailed(message) ? " failed" : "")
                                 .arg(message.sending() ? " sending" : "")
                                 .arg(message.text()));
            }
            faults.append(where + "the client shows\n    " + lines.join("\n    "));
        }
    }

    /// A typed text ends once: delivered, or failed in its own conversation, unless the user cleared it away.
    void _compareTyped(const Typed& typed, const Shown& rows) {
        const QString what = QString("%1client %2, %3 typed in %4%5: ")
                                 .arg(_checkedAt)
                                 .arg(typed.client)
                                 .arg(typed.clientId, nameOf(typed.target))
                                 .arg(typed.abandoned ? ", left or ended before its echo" : "");
        const auto fault = [&](const QString& text, const char* kind) {
            _outcome.faults.append(what + text + " [" + kind + "]");
        };
        const qsizetype everywhere =
            rows.delivered.size() + rows.failed.size() + rows.otherwise.size() + rows.notices.size();
        const standin::chat::Message* const copy = _serverCopyOf(typed);
        const bool visible =
            copy && chat.state.link(_client(typed.client).uid, typed.target).shows(*copy) && !typed.cleared;
        if (rows.failed.size() + rows.delivered.size() + rows.notices.size() > 1) {
            fault(QString("shows %1 times delivered, %2 times failed and %3 times as a recall notice of its own")
                      .arg(rows.delivered.size())
                      .arg(rows.failed.size())
                      .arg(rows.notices.size()),
                  rows.failed.isEmpty() || rows.delivered.isEmpty() ? "twice" : "delivered and failed");
        }
        if (std::ranges::any_of(rows.delivered + rows.failed + rows.notices,
                                [&](const Target& at) { return at != typed.target; })) {
            fault("shows in another conversation", "misplaced");
        }
        if (!rows.notices.isEmpty() && !typed.recalledUnderWay) {
            fault("shows as recalled while under way, though nobody recalled it then", "notice");
        }
        if (typed.clearedElsewhere && !typed.cleared) {
            // Held against the server's list where it shows delivered; failed, it may stay to be sent, or go.
        } else if (typed.cleared) {
            // A delete that its client ended with before the disk took it leaves the stored rows, unless an earlier
            // one took them from the disk.
            if (everywhere > 0 && (typed.clearedFromDisk || !_lostClears.contains({typed.client, typed.target}))) {
                fault("came back after its conversation was deleted with its history", "back after clear");
            }
        } else if (typed.clearedUnawares && copy && !visible) {
            // What shows of it delivered is held against the server's list; shown failed, it is kept to be sent.
        } else if (typed.recalledUnderWay && !rows.failed.isEmpty()) {
            fault("was recalled and shows as failed, to be sent again", "back after recall");
        } else if (visible) {
            if (!rows.failed.isEmpty() && rows.delivered.isEmpty()) {
                fault("was delivered and shows only as failed", "delivered and failed");
            }
        } else if (copy) {
            // Delivered, then deleted by the user: nothing may show.
            if (everywhere > 0 &&
                !((typed.deletedElsewhere || typed.deletedUnstored) && everywhere == rows.failed.size())) {
                fault("was deleted and still shows", "back after delete");
            }
        } else if (rows.failed.isEmpty() && !typed.mayBeGone) {
            fault("never reached the server and does not show as failed", "gone");
        }
    }

    /// Lies under every client's store, so that a test can fill the disk or kill a client in the middle of a write.
    SqliteDisk _disk;
    std::optional<FullDisk> _fullDisk;
    QuietNetwork _network{[this] { return server.keptBack(); }};
    /// What the process draws without a source of its own, such as the masks of socket frames.
    SeededRandom _process;
    /// The simulation's own choices.
    PrivateRandom _random;
    QStringList _events;
    Outcome _outcome;
    QList<Id> _uids;
    /// Each client's, by which its ids and back-offs are drawn.
    std::vector<std::unique_ptr<PrivateRandom>> _clientRandoms;
    std::vector<std::unique_ptr<ChatDevice>> _clients;
    std::vector<QList<Target>> _targets;
    std::vector<std::optional<Target>> _open;
    std::vector<Off> _off;
    /// The files that a killed client's next start opens.
    std::vector<QString> _killedCopies;
    std::vector<RefusedDelete> _refusedDeletes;
    /// For a client and conversation, how far a clear reached that its client ended with before the disk took it:
    /// the stored rows up to there may show again.
    std::map<std::pair<int, Target>, Id> _lostClears;
    /// For a client and conversation, what a clear took on the server while its client was told that the delete
    /// failed: those of the rows that it stored may show.
    std::map<std::pair<int, Target>, QSet<QString>> _untoldClears;
    std::map<std::pair<int, Target>, HeldThroughClear> _heldThroughClears;
    /// For a client and conversation, a clear made on another device whose record the client's held socket kept back.
    std::map<std::pair<int, Target>, ClearRecordHeld> _heldClearRecords;
    /// For each client, whether its recall-notice switch was off at the last step's end.
    std::vector<bool> _noticesWereOff;
    /// For each client, the recalls that it may have heard of while its switch was off.
    std::set<std::pair<int, Id>> _recalledWhileNoticesOff;
    /// The delivered rows already found out of the server's rank while the clients ran, by client and server id.
    std::set<std::pair<int, QString>> _misplaced;
    /// What the checks of the end report before their faults.
    QString _checkedAt;
    QList<Typed> _typed;
    QHash<QString, qsizetype> _typedById;
    /// The sockets that hold what the server sends, each with the newest message that the server had when it began,
    /// and the client that each was held for.
    QHash<standin::Socket*, Id> _held;
    QHash<standin::Socket*, int> _heldFor;
    /// For each client, whether live messages came reordered since it opened its conversation.
    std::vector<bool> _shuffledSinceOpen;
    std::vector<Task<>> _tasks;
    int _count = 0;
    bool _outage = false;
    bool _losingTexts = false;
};

/// What the seeds of one process found together, printed at its end as one line.
class Summary final : public ::testing::Environment {
public:
    void add(quint32 seed, const Outcome& outcome) {
        ++_seeds;
        if (!outcome.faults.isEmpty()) {
            _failed.append(QString::number(seed));
        }
        _totals.typed += outcome.typed;
        _totals.abandoned += outcome.abandoned;
        _totals.kills += outcome.kills;
        _totals.killsWithinWrites += outcome.killsWithinWrites;
        _totals.signOuts += outcome.signOuts;
        _totals.fullDiskPeriods += outcome.fullDiskPeriods;
        _totals.bursts += outcome.bursts;
        _totals.clears += outcome.clears;
        _totals.recallsUnderWay += outcome.recallsUnderWay;
        _totals.stepsOnTheSpare += outcome.stepsOnTheSpare;
        _totals.retries += outcome.retries;
        _totals.echoesLost += outcome.echoesLost;
        _keepingRepeats += outcome.keepsRepeats ? 1 : 0;
        _withSecondDevice += outcome.secondDevice ? 1 : 0;
    }

    void TearDown() override {
        if (_seeds == 0) {
            return;
        }
        std::printf(
            "simulation summary: %d seeds, %d passed, %lld failed%s%s; %d texts typed, %d left or ended before "
            "their echo; %d kills (%d before one of the client's writes), %d sign-outs, %d full-disk periods, %d "
            "bursts while off, %d histories deleted, %d recalls under way, %d steps after fail-over, %d echoes "
            "lost, %d presses of retry; %d seeds with a server that keeps repeats, %d with a second device; %.1f s "
            "in all, %.2f s a seed\n",
            _seeds, _seeds - int(_failed.size()), qlonglong(_failed.size()), _failed.isEmpty() ? "" : ": ",
            qPrintable(_failed.join(',')), _totals.typed, _totals.abandoned, _totals.kills, _totals.killsWithinWrites,
            _totals.signOuts, _totals.fullDiskPeriods, _totals.bursts, _totals.clears, _totals.recallsUnderWay,
            _totals.stepsOnTheSpare, _totals.echoesLost, _totals.retries, _keepingRepeats, _withSecondDevice,
            _elapsed.elapsed() / 1000.0, _elapsed.elapsed() / 1000.0 / _seeds);
    }

    void SetUp() override { _elapsed.start(); }

private:
    int _seeds = 0;
    int _keepingRepeats = 0;
    int _withSecondDevice = 0;
    QStringList _failed;
    Outcome _totals;
    QElapsedTimer _elapsed;
};

Summary* const summary = static_cast<Summary*>(::testing::AddGlobalTestEnvironment(new Summary));

class Simulation : public ::testing::TestWithParam<quint32> {};

TEST_P(Simulation, EveryConversationSettlesToTheServersCopy) {
    const quint32 seed = GetParam();
    const Outcome outcome = World(seed).run();
    summary->add(seed, outcome);
    std::printf("simulation seed %u: %s, %d texts typed, %d left or ended before their echo, %d kills, %d sign-outs, "
                "%d full-disk periods, %d bursts, %d histories deleted, %d recalls under way, %d steps after "
                "fail-over, %d echoes lost, %d presses of retry, events %s\n",
                seed, outcome.faults.isEmpty() ? "passed" : "failed", outcome.typed, outcome.abandoned, outcome.kills,
                outcome.signOuts, outcome.fullDiskPeriods, outcome.bursts, outcome.clears, outcome.recallsUnderWay,
                outcome.stepsOnTheSpare, outcome.echoesLost, outcome.retries, qPrintable(digestOf(outcome.events)));
    if (qEnvironmentVariableIsSet("QUORVIA_SIMULATION_EVENTS")) {
        std::printf("%s\n", qPrintable(outcome.events.join('\n')));
    }
    EXPECT_TRUE(outcome.faults.isEmpty())
        << "seed " << seed << ":\n  " << outcome.faults.join("\n  ").toStdString() << "\nthe events of seed " << seed
        << ", which QUORVIA_SIMULATION_SEEDS=" << seed << " replays:\n"
        << outcome.events.join('\n').toStdString();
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
