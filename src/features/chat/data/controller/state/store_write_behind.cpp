#include "features/chat/data/controller/state/store_write_behind.h"

#include "base/async.h"
#include "features/chat/data/cache/local_write_alarm.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/data/controller/rules/operation_bodies.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvia {
namespace {

/// By client id, the server's copies of own texts among `messages`.
QHash<QString, KivMessage> ownCopies(const QList<KivMessage>& messages, const QString& ownUid) {
    QHash<QString, KivMessage> copies;
    for (const KivMessage& message : messages) {
        if (const QString clientId = clientMessageIdOf(message.raw());
            !clientId.isEmpty() && message.mid() && message.senderUid() == ownUid) {
            copies.insert(clientId, message);
        }
    }
    return copies;
}

QSet<QString> clientIdsOf(const QHash<QString, KivMessage>& copies) {
    return {copies.keyBegin(), copies.keyEnd()};
}

/// A conversation has at most one list that the store has not taken: a newer one takes its place.
template <class Steps>
auto listIn(Steps& steps) {
    return std::ranges::find_if(steps, [](const auto& step) { return step.isList(); });
}

} // namespace

StoreWriteBehind::StoreWriteBehind(SessionContext& context) : Collaborator(context) {
    // The end leaves no time for one step after another, so all of them go at once, in their order.
    connect(&context, &SessionContext::disposing, this, [this] { _writeAgain(Reach::allFromFirstRefused); });
    connect(&context.repository()->localWriteAlarm(), &LocalWriteAlarm::writable, this, [this] {
        if (!_context.isDisposed()) {
            _writeAgain(Reach::firstRefused);
        }
    });
}

void StoreWriteBehind::store(const KivChat& chat, QList<KivMessage> stored, BatchKind kind) {
    Step list{.kind = Step::Kind::list, .stored = std::move(stored), .batch = kind};
    if (const auto queue = _queues.find(chatlinkidOf(chat)); queue != _queues.end()) {
        if (const auto previous = listIn(queue->steps); previous != queue->steps.end()) {
            // Until the store takes a list, its rows are as an earlier list left them: the unsent rows that the
            // server's copies in the lists since then settled may still be there, even once this list no longer
            // holds those copies.
            list.settled = previous->settled + clientIdsOf(ownCopies(previous->stored, _context.userId()));
            // A failure stays known while its list is written again, so that a quick return still finds the unsent
            // texts.
            list.failed = previous->failed;
            queue->steps.erase(previous);
        }
    }
    _append(chat, std::move(list)).ignoreFailure();
}

bool StoreWriteBehind::writeFailed(const KivChat& chat) const {
    const Step* list = _list(chatlinkidOf(chat));
    return list && list->failed;
}

std::optional<QList<KivMessage>> StoreWriteBehind::refusedUnsent(const KivChat& chat) const {
    const QString chatlinkid = chatlinkidOf(chat);
    const Step* list = _list(chatlinkid);
    if (!list || !list->failed) {
        return std::nullopt;
    }
    QList<KivMessage> unsent = list->stored;
    unsent.removeIf([this](const KivMessage& message) { return !isOwnUnsentMessage(message, _context.userId()); });
    return _withSettledCopies(chatlinkid, std::move(unsent));
}

void StoreWriteBehind::keepOwn(const KivChat& chat, const KivMessage& message) {
    // The store may hold no row of it, as of an upload, which it does not keep while under way: the message goes as a
    // list of the conversation, which the store takes in turn, or makes again when it refuses it.
    const Step* waiting = _list(chatlinkidOf(chat));
    QList<KivMessage> stored = waiting ? waiting->stored : QList<KivMessage>();
    const BatchKind kind = waiting ? waiting->batch : BatchKind::receivedOnly;
    // A server's copy takes the place of its unsent row, or of itself; a failed row never takes a copy's.
    const auto earlier = std::ranges::find_if(stored, [&message](const KivMessage& listed) {
        return (!listed.mid() || message.mid()) && listed.localId() == message.localId();
    });
    if (earlier == stored.end()) {
        stored.append(message);
    } else {
        *earlier = message;
    }
    store(chat, std::move(stored), kind);
}

Task<> StoreWriteBehind::changeStored(const KivChat& chat, const QStringList& ids, const MessageTombstone& change) {
    return _append(chat, {.kind = Step::Kind::change, .ids = ids, .change = change});
}

Task<> StoreWriteBehind::removeUnsent(const KivChat& chat, const QStringList& localIds) {
    if (localIds.isEmpty()) {
        return Task<>::ready();
    }
    return _append(chat, {.kind = Step::Kind::unsentRemoval, .ids = localIds});
}

QList<KivMessage> StoreWriteBehind::withRefusedChanges(const KivChat& chat, QList<KivMessage> stored) const {
    const QString chatlinkid = chatlinkidOf(chat);
    const Queue queue = _queues.value(chatlinkid);
    // A refused clear made elsewhere takes the received rows that the store still holds, and the copies in a list
    // before it that the store has yet to take.
    const auto received = [this](const KivMessage& message) { return !isOwnUnsentMessage(message, _context.userId()); };
    bool receivedCleared = false;
    for (const Step& step : queue.steps) {
        if (step.isList()) {
            receivedCleared = false;
        }
        if (!step.failed) {
            continue;
        }
        if (step.kind == Step::Kind::receivedClear) {
            receivedCleared = true;
            stored.removeIf(received);
        } else if (step.kind == Step::Kind::unsentRemoval) {
            stored.removeIf([&step](const KivMessage& message) {
                return message.isLocal() && !message.mid() && step.ids.contains(message.localId());
            });
        } else if (step.kind == Step::Kind::change) {
            stored = withOperation(std::move(stored), step.ids, step.change);
        }
    }
    stored = _withSettledCopies(chatlinkid, std::move(stored));
    if (receivedCleared) {
        stored.removeIf(received);
    }
    return _withEarlierRunsDoubted(std::move(stored));
}

QList<KivMessage> StoreWriteBehind::_withEarlierRunsDoubted(QList<KivMessage> stored) const {
    for (KivMessage& message : stored) {
        const QString stated = clientMessageIdOf(message.raw());
        const QString clientId = stated.isEmpty() ? message.localId() : stated;
        if (message.isLocal() && !message.mid() && message.senderUid() == _context.userId() &&
            messageSendFailed(message) && !typedAfterMidOf(message).isEmpty() && !_sentHere.contains(clientId)) {
            message = asHandedOver(message);
        }
    }
    return stored;
}

Task<> StoreWriteBehind::clear(const KivChat& chat, std::optional<Duration> askedAt) {
    const QString chatlinkid = chatlinkidOf(chat);
    Clears& clears = _clears[chatlinkid];
    ++clears.count;
    if (askedAt) {
        clears.askedAt = std::max(clears.askedAt.value_or(*askedAt), *askedAt);
    }
    // Nothing that the conversation had asked before comes back.
    _queues.remove(chatlinkid);
    return _append(chat, {.kind = Step::Kind::clear});
}

Task<> StoreWriteBehind::clearReceived(const KivChat& chat) {
    ++_clears[chatlinkidOf(chat)].received;
    return _append(chat, {.kind = Step::Kind::receivedClear});
}

bool StoreWriteBehind::clearPending(const KivChat& chat) const {
    const Queue queue = _queues.value(chatlinkidOf(chat));
    return std::ranges::any_of(queue.steps,
                               [](const Step& step) { return step.kind == Step::Kind::clear && step.failed; });
}

bool StoreWriteBehind::receivedClearPending(const KivChat& chat) const {
    const Queue queue = _queues.value(chatlinkidOf(chat));
    return std::ranges::any_of(queue.steps,
                               [](const Step& step) { return step.kind == Step::Kind::receivedClear && step.failed; });
}

int StoreWriteBehind::receivedClearsOf(const KivChat& chat) const {
    return _clears.value(chatlinkidOf(chat)).received;
}

int StoreWriteBehind::clearsOf(const KivChat& chat) const {
    return _clears.value(chatlinkidOf(chat)).count;
}

bool StoreWriteBehind::clearedAway(const KivMessage& message) const {
    const auto cleared = _clears.find(message.chatlinkid());
    if (cleared == _clears.end() || !cleared->askedAt || message.senderUid() != _context.userId()) {
        return false;
    }
    // Held to when it was sent from here, by the clock that never jumps, and not to the server's stamp, which a clock
    // running apart would put on the wrong side of the clear. Another's message, or one from another device of the
    // user, tells nothing of the kind, so it is kept.
    const auto sent = _sentHere.find(clientMessageIdOf(message.raw()));
    return sent != _sentHere.end() && *sent <= *cleared->askedAt;
}

void StoreWriteBehind::sendingHere(const QString& clientId) {
    _sentHere.insert(clientId, _context.clock().elapsed());
}

Task<> StoreWriteBehind::_append(const KivChat& chat, Step step) {
    const QString chatlinkid = chatlinkidOf(chat);
    Queue& queue = _queues[chatlinkid];
    queue.chat = chat;
    step.serial = ++_serials;
    queue.steps.append(std::move(step));
    // After those that the store refused before, so that the last change of a row stays the last.
    return _replay(chatlinkid, Reach::allFromFirstRefused).value_or(Task<>::ready());
}

std::optional<Task<>> StoreWriteBehind::_replay(const QString& chatlinkid, Reach reach) {
    const auto queue = _queues.find(chatlinkid);
    if (queue == _queues.end()) {
        return std::nullopt;
    }
    const auto refused = [](const Step& step) { return !step.underWay && !step.taken; };
    const auto first = std::ranges::find_if(queue->steps, refused);
    const auto end =
        first == queue->steps.end() || reach == Reach::allFromFirstRefused ? queue->steps.end() : std::next(first);
    QList<quint64> serials;
    for (auto step = first; step != end; ++step) {
        serials.append(step->serial);
    }
    // A store that answers at once answers within `_hand`, which may take steps out of the queue.
    std::optional<Task<>> handed;
    for (const quint64 serial : std::as_const(serials)) {
        const auto still = _queues.find(chatlinkid);
        if (still == _queues.end()) {
            break;
        }
        if (const auto step = std::ranges::find(still->steps, serial, &Step::serial); step != still->steps.end()) {
            handed = _hand(still->chat, *step);
        }
    }
    return handed;
}

Task<> StoreWriteBehind::_hand(const KivChat& chat, Step& step) {
    step.attempt = ++_attempts;
    step.underWay = true;
    step.taken = false;
    const Task<> attempt = _attempt(chat, step);
    _track(attempt, chatlinkidOf(chat), step.serial, step.attempt);
    return attempt;
}

Task<> StoreWriteBehind::_attempt(const KivChat& chat, const Step& step) {
    MessageCache& cache = _context.messageCache();
    const QString userId = _context.userId();
    if (step.kind == Step::Kind::change) {
        return cache.deleteCachedMessages(chat, step.ids, userId, step.change);
    }
    if (step.kind == Step::Kind::unsentRemoval) {
        return cache.deleteCachedMessagesByLocalIds(chat, step.ids, userId);
    }
    if (step.kind == Step::Kind::clear || step.kind == Step::Kind::receivedClear) {
        return cache.clearCachedMessages(chat, userId,
                                         step.kind == Step::Kind::clear ? ClearKind::everything : ClearKind::received);
    }
    const Task<> written = cache.cacheMessages(chat, step.stored, userId, step.batch);
    // The store drops an unsent row for a copy that the list holds, but not for one deleted or paged away since.
    // Once it has removed them, they need not be removed again, which would otherwise tell each time that writes
    // work.
    const QSet<QString> copyGone =
        step.settled.isEmpty() ? step.settled : step.settled - clientIdsOf(ownCopies(step.stored, userId));
    if (copyGone.isEmpty()) {
        return written;
    }
    const Task<> removed =
        cache.deleteCachedMessagesByLocalIds(chat, QStringList(copyGone.begin(), copyGone.end()), userId);
    _forgetOnceRemoved(removed, chatlinkidOf(chat), copyGone);
    return whenAll(std::vector{removed, written});
}

Task<> StoreWriteBehind::_track(Task<> attempt, QString chatlinkid, quint64 serial, quint64 number) {
    bool taken = true;
    try {
        co_await attempt;
    } catch (const std::exception&) {
        // The queue has logged it and told the user.
        taken = false;
    }
    _answered(chatlinkid, serial, number, taken);
}

void StoreWriteBehind::_answered(const QString& chatlinkid, quint64 serial, quint64 number, bool taken) {
    const auto queue = _queues.find(chatlinkid);
    if (queue == _queues.end()) {
        return;
    }
    QList<Step>& steps = queue->steps;
    const auto step = std::ranges::find(steps, serial, &Step::serial);
    if (step == steps.end() || step->attempt != number) {
        // Cleared, replaced by a newer list, or handed again since.
        return;
    }
    step->underWay = false;
    // Attempts are numbered in the order handed to the store, which takes them in that order. A step before this one
    // that the store refused, or that was handed to it again after this attempt, has yet to be followed by it.
    const bool afterRefused = std::any_of(steps.begin(), step, [number](const Step& earlier) {
        return (!earlier.underWay && !earlier.taken) || earlier.attempt > number;
    });
    if (taken && !afterRefused) {
        step->taken = true;
    } else {
        // A step that the store took before one that it refused comes after it again, and so does every later one
        // that it has taken since.
        for (auto later = step; later != steps.end(); ++later) {
            if (!later->underWay) {
                later->taken = false;
                later->failed = true;
            }
        }
        _startWriteRetry();
    }
    const bool progressed = steps.first().taken;
    while (!steps.isEmpty() && steps.first().taken) {
        steps.removeFirst();
    }
    if (steps.isEmpty()) {
        _queues.erase(queue);
    } else if (progressed) {
        // The store takes the conversation's steps again, so the ones that it refused after it go on now.
        _replay(chatlinkid, Reach::allFromFirstRefused);
    }
}

Task<> StoreWriteBehind::_forgetOnceRemoved(Task<> removed, QString chatlinkid, QSet<QString> clientIds) {
    try {
        co_await removed;
    } catch (const std::exception&) {
        // Removed again with the next write of the conversation.
        co_return;
    }
    if (const auto queue = _queues.find(chatlinkid); queue != _queues.end()) {
        if (const auto list = listIn(queue->steps); list != queue->steps.end()) {
            list->settled -= clientIds;
        }
    }
}

void StoreWriteBehind::_writeAgain(Reach reach) {
    for (const QString& chatlinkid : _queues.keys()) {
        _replay(chatlinkid, reach);
    }
}

void StoreWriteBehind::_startWriteRetry() {
    if (!_writeRetry.isActive()) {
        _writeRetry.start(kWriteRetry, [this] { _writeAgain(Reach::firstRefused); });
    }
}

const StoreWriteBehind::Step* StoreWriteBehind::_list(const QString& chatlinkid) const {
    const auto queue = _queues.find(chatlinkid);
    if (queue == _queues.end()) {
        return nullptr;
    }
    const auto list = listIn(queue->steps);
    return list == queue->steps.end() ? nullptr : &*list;
}

QList<KivMessage> StoreWriteBehind::_withSettledCopies(const QString& chatlinkid, QList<KivMessage> messages) const {
    const Step* list = _list(chatlinkid);
    if (!list) {
        return messages;
    }
    const QHash<QString, KivMessage> copies = ownCopies(list->stored, _context.userId());
    QSet<QString> mids;
    for (const KivMessage& message : std::as_const(messages)) {
        if (message.mid()) {
            mids.insert(*message.mid());
        }
    }
    MessageList settled;
    QList<KivMessage> placed;
    for (KivMessage& message : messages) {
        const QString stated = clientMessageIdOf(message.raw());
        const QString clientId = stated.isEmpty() ? message.localId() : stated;
        if (message.mid() || !message.isLocal()) {
            settled.append(message);
        } else if (const auto copy = copies.find(clientId); copy != copies.end()) {
            // Unless the store holds the copy too.
            if (!mids.contains(*copy->mid())) {
                settled.append(*copy);
                placed.append(*copy);
            }
        } else if (!list->settled.contains(clientId)) {
            settled.append(message);
        }
    }
    // Where the server ranks the copy, as the list shown had it, and not where the row stood.
    for (const KivMessage& copy : std::as_const(placed)) {
        if (const std::optional<qsizetype> position = settled.findByMid(copy)) {
            settled.moveToServerRank(*position);
        }
    }
    return settled.items();
}

} // namespace quorvia
