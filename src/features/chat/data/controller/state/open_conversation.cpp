#include "features/chat/data/controller/state/open_conversation.h"

#include "base/async.h"
#include "features/chat/data/cache/local_write_alarm.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/controller/rules/server_texts.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

namespace quorvia {
namespace {

/// The store keeps no more of a conversation, so older ones need not be written again and again.
constexpr qsizetype kStoredMessages = 500;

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

template <class Messages>
QString firstMidOf(const Messages& messages) {
    const auto found =
        std::ranges::find_if(messages, [](const KivMessage& message) { return message.mid().has_value(); });
    return found == messages.end() ? QString() : *found->mid();
}

} // namespace

OpenConversation::OpenConversation(SessionContext& context)
    : Collaborator(context), _cacheWrite(context, [this] { _writeMessages(); }) {
    // After the requested write has been handed over, which the write's own connection does first.
    connect(&context, &SessionContext::disposing, this, &OpenConversation::_writeAgain);
    connect(&context.repository()->localWriteAlarm(), &LocalWriteAlarm::writable, this, [this] {
        if (!_context.isDisposed()) {
            _writeAgain();
        }
    });
}

bool OpenConversation::isOpen(const KivChat& chat) const {
    return _chat && sameChat(*_chat, chat);
}

bool OpenConversation::isOpenLink(const QString& chatlinkid) const {
    return _chat && sameChatlinkid(chatlinkidOf(*_chat), chatlinkid);
}

bool OpenConversation::isOpenGroup(const QString& groupid) const {
    return _chat && isGroupChatOf(*_chat, groupid);
}

void OpenConversation::open(KivChat chat) {
    _switchTo(std::move(chat));
    ++_generation;
    // The store lacks what it could not take, so the user's own unsent texts come from the list that it refused.
    if (_writeFailed(*_chat)) {
        const QString chatlinkid = chatlinkidOf(*_chat);
        QList<KivMessage> unsent = _unwritten.value(chatlinkid).stored;
        unsent.removeIf([](const KivMessage& message) { return message.mid() || !message.isLocal(); });
        setMessages(_withSettledCopies(chatlinkid, std::move(unsent)));
    }
}

void OpenConversation::close() {
    _switchTo(std::nullopt);
}

void OpenConversation::refreshChat(const KivChat& chat) {
    if (isOpen(chat)) {
        _chat = chat;
    }
}

void OpenConversation::setViewState(ChatHistoryViewState state, std::optional<QString> error) {
    _view.state = state;
    _view.error = std::move(error);
}

void OpenConversation::setEmptyViewState(ChatHistoryViewState state, std::optional<QString> error) {
    if (_chat && messages().isEmpty()) {
        setViewState(state, std::move(error));
    }
}

std::optional<KivMessage> OpenConversation::findLocal(const QString& localId) const {
    const auto newestFirst = messages() | std::views::reverse;
    const auto found = std::ranges::find(newestFirst, localId, &KivMessage::localId);
    return found == newestFirst.end() ? std::nullopt : std::optional(*found);
}

QString OpenConversation::oldestMid() const {
    return firstMidOf(messages());
}

QString OpenConversation::newestMid() const {
    return firstMidOf(messages() | std::views::reverse);
}

void OpenConversation::setMessages(QList<KivMessage> messages) {
    _messages = MessageList(std::move(messages));
    _raiseRevision();
}

void OpenConversation::append(const KivMessage& message) {
    _messages.append(message);
    _raiseRevision();
}

void OpenConversation::upsert(const KivMessage& message) {
    _messages.upsert(message);
    _raiseRevision();
}

bool OpenConversation::updateWhere(const Predicate& matches, const Change& change) {
    const quint64 before = _revision;
    for (qsizetype index = 0; index < messages().size(); ++index) {
        if (matches(messages()[index])) {
            _messages.replace(index, change(messages()[index]));
            _raiseRevision();
        }
    }
    return _revision != before;
}

bool OpenConversation::removeWhere(const Predicate& matches) {
    QList<KivMessage> kept = messages();
    if (kept.removeIf(matches) == 0) {
        return false;
    }
    setMessages(std::move(kept));
    return true;
}

bool OpenConversation::updateUnconfirmed(const QString& localId, const Change& change) {
    return updateWhere([&localId](const KivMessage& message) { return !message.mid() && message.localId() == localId; },
                       change);
}

void OpenConversation::publish() {
    cacheMessages();
    _context.notify();
}

int OpenConversation::clearsOf(const KivChat& chat) const {
    return _clears.value(chatlinkidOf(chat)).count;
}

bool OpenConversation::clearedAway(const KivMessage& message) const {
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

void OpenConversation::sendingHere(const QString& clientId) {
    _sentHere.insert(clientId, _context.clock().elapsed());
}

void OpenConversation::keepFailed(const KivChat& chat, const KivMessage& failed) {
    if (const auto unwritten = _unwritten.find(chatlinkidOf(chat)); unwritten != _unwritten.end()) {
        QList<KivMessage>& stored = unwritten->stored;
        const auto echo = std::ranges::find_if(stored, [&failed](const KivMessage& message) {
            return !message.mid() && message.localId() == failed.localId();
        });
        if (echo == stored.end()) {
            stored.append(failed);
        } else {
            *echo = failed;
        }
    }
    _context.messageCache().cacheMessages(chat, {failed}, _context.userId(), BatchKind::receivedOnly);
}

Task<> OpenConversation::changeStored(const KivChat& chat, const QStringList& ids, const MessageTombstone& change) {
    // After those that the store refused before, so that the last change of a row stays the last.
    _changeAgain(chatlinkidOf(chat));
    const RefusedChange made{.chat = chat, .ids = ids, .change = change, .serial = ++_changes};
    Task<> changed = _makeChange(made);
    _trackChange(changed, made);
    return changed;
}

Task<> OpenConversation::removeUnsent(const KivChat& chat, const QStringList& localIds) {
    if (localIds.isEmpty()) {
        return Task<>::ready();
    }
    _changeAgain(chatlinkidOf(chat));
    const RefusedChange made{.chat = chat, .ids = localIds, .serial = ++_changes, .unsent = true};
    Task<> removed = _makeChange(made);
    _trackChange(removed, made);
    return removed;
}

Task<> OpenConversation::_makeChange(const RefusedChange& change) {
    MessageCache& cache = _context.messageCache();
    return change.unsent ? cache.deleteCachedMessagesByLocalIds(change.chat, change.ids, _context.userId())
                         : cache.deleteCachedMessages(change.chat, change.ids, _context.userId(), change.change);
}

QList<KivMessage> OpenConversation::withRefusedChanges(const KivChat& chat, QList<KivMessage> stored) const {
    const QString chatlinkid = chatlinkidOf(chat);
    for (const RefusedChange& refused : _refusedChanges.value(chatlinkid)) {
        if (refused.unsent) {
            stored.removeIf([&refused](const KivMessage& message) {
                return message.isLocal() && !message.mid() && refused.ids.contains(message.localId());
            });
        } else {
            stored = withOperation(std::move(stored), refused.ids, refused.change);
        }
    }
    return _withSettledCopies(chatlinkid, std::move(stored));
}

QList<KivMessage> OpenConversation::_withSettledCopies(const QString& chatlinkid, QList<KivMessage> messages) const {
    const auto unwritten = _unwritten.find(chatlinkid);
    if (unwritten == _unwritten.end()) {
        return messages;
    }
    const QHash<QString, KivMessage> copies = ownCopies(unwritten->stored, _context.userId());
    QSet<QString> mids;
    for (const KivMessage& message : std::as_const(messages)) {
        if (message.mid()) {
            mids.insert(*message.mid());
        }
    }
    QList<KivMessage> settled;
    settled.reserve(messages.size());
    for (KivMessage& message : messages) {
        const QString stated = clientMessageIdOf(message.raw());
        const QString clientId = stated.isEmpty() ? message.localId() : stated;
        if (message.mid() || !message.isLocal()) {
            settled.append(std::move(message));
        } else if (const auto copy = copies.find(clientId); copy != copies.end()) {
            // In the row's place, unless the store holds the copy too.
            if (!mids.contains(*copy->mid())) {
                settled.append(*copy);
            }
        } else if (!unwritten->settled.contains(clientId)) {
            settled.append(std::move(message));
        }
    }
    return settled;
}

Task<> OpenConversation::_forgetOnceRemoved(Task<> removed, QString chatlinkid, QSet<QString> clientIds) {
    try {
        co_await removed;
    } catch (const std::exception&) {
        // Removed again with the next write of the conversation.
        co_return;
    }
    if (const auto unwritten = _unwritten.find(chatlinkid); unwritten != _unwritten.end()) {
        unwritten->settled -= clientIds;
    }
}

Task<> OpenConversation::_trackChange(Task<> change, RefusedChange refused) {
    const QString chatlinkid = chatlinkidOf(refused.chat);
    const int clears = clearsOf(refused.chat);
    bool taken = true;
    try {
        co_await change;
    } catch (const std::exception&) {
        // The queue has logged it and told the user.
        taken = false;
    }
    if (clearsOf(refused.chat) != clears) {
        // The clear takes the rows with it.
        co_return;
    }
    const auto known = _refusedChanges.find(chatlinkid);
    const auto isThis = [&refused](const RefusedChange& other) { return other.serial == refused.serial; };
    if (taken) {
        if (known != _refusedChanges.end() && known->removeIf(isThis) > 0 && known->isEmpty()) {
            _refusedChanges.erase(known);
        }
        co_return;
    }
    if (known == _refusedChanges.end() || std::ranges::none_of(*known, isThis)) {
        _refusedChanges[chatlinkid].append(std::move(refused));
    }
    _startWriteRetry();
}

void OpenConversation::_changeAgain(const QString& chatlinkid) {
    for (const RefusedChange& refused : _refusedChanges.value(chatlinkid)) {
        _trackChange(_makeChange(refused), refused);
    }
}

Task<> OpenConversation::clearHistory(const KivChat& chat, std::optional<Duration> askedAt) {
    const QString chatlinkid = chatlinkidOf(chat);
    Clears& clears = _clears[chatlinkid];
    ++clears.count;
    if (askedAt) {
        clears.askedAt = std::max(clears.askedAt.value_or(*askedAt), *askedAt);
    }
    _unwritten.remove(chatlinkid);
    _uncleared.remove(chatlinkid);
    _refusedChanges.remove(chatlinkid);
    Task<> removed = _removeHistory(chat);
    _trackClear(removed, chat);
    return removed;
}

bool OpenConversation::clearPending(const KivChat& chat) const {
    return _uncleared.contains(chatlinkidOf(chat));
}

Task<> OpenConversation::withdrawHistory() {
    return _removeHistory(*_chat);
}

Task<> OpenConversation::_removeHistory(const KivChat& chat) {
    emit clearing(chatlinkidOf(chat));
    if (isOpen(chat)) {
        setMessages({});
        _view.earlyMessages = {};
        if (_view.loaded) {
            setViewState(ChatHistoryViewState::loadedEmpty);
        }
    }
    return _context.messageCache().clearCachedMessages(chat, _context.userId());
}

Task<> OpenConversation::_trackClear(Task<> clear, KivChat chat) {
    const QString chatlinkid = chatlinkidOf(chat);
    const int clears = clearsOf(chat);
    try {
        co_await clear;
    } catch (const std::exception&) {
        // The stored rows are still there, and would come back at the next open: the clear is done again.
        if (clearsOf(chat) == clears) {
            _uncleared.insert(chatlinkid, chat);
            _startWriteRetry();
        }
        co_return;
    }
    if (clearsOf(chat) == clears && _uncleared.remove(chatlinkid) > 0 && isOpen(chat)) {
        // What came since the user cleared was written before the clear was redone.
        _cacheWrite.request();
    }
}

Task<> OpenConversation::_clearAgain(const KivChat& chat) {
    Task<> removed = _context.messageCache().clearCachedMessages(chat, _context.userId());
    _trackClear(removed, chat);
    return removed;
}

void OpenConversation::_startWriteRetry() {
    if (!_writeRetry.isActive()) {
        _writeRetry.start(kWriteRetry, [this] { _writeAgain(); });
    }
}

void OpenConversation::_switchTo(std::optional<KivChat> chat) {
    emit leaving();
    // A list that the store refused goes again with the write that leaving hands over, or as one of its own.
    if (_chat && _writeFailed(*_chat)) {
        _cacheWrite.request();
    }
    _cacheWrite.flush();
    _chat = std::move(chat);
    _view = {};
    setMessages({});
}

void OpenConversation::_raiseRevision() {
    ++_revision;
    emit changed();
}

void OpenConversation::_writeMessages() {
    if (!_chat) {
        return;
    }
    QList<KivMessage> stored;
    const qsizetype firstKept = messages().size() - kStoredMessages;
    for (qsizetype index = 0; index < messages().size(); ++index) {
        const KivMessage& message = messages()[index];
        if ((index >= firstKept || !message.mid()) && !isTransientLocalTip(message)) {
            stored.append(asStored(message));
        }
    }
    _store(*_chat, std::move(stored), _view.storedUnread ? BatchKind::receivedOnly : BatchKind::complete);
}

void OpenConversation::_store(const KivChat& chat, QList<KivMessage> stored, BatchKind kind) {
    const QString chatlinkid = chatlinkidOf(chat);
    if (clearPending(chat)) {
        // A write that the store takes after a refused clear would keep the cleared rows beside it.
        _clearAgain(chat).ignoreFailure();
    }
    // A write that the store takes before a refused change would bring back the rows as they were.
    _changeAgain(chatlinkid);
    const quint64 serial = ++_writes;
    // Until the store takes a list, its rows are as an earlier list left them: the unsent rows that the server's
    // copies in the lists since then settled may still be there, even once this list no longer holds those copies.
    QSet<QString> settled;
    if (const auto previous = _unwritten.find(chatlinkid); previous != _unwritten.end()) {
        settled = previous->settled + clientIdsOf(ownCopies(previous->stored, _context.userId()));
    }
    // The store drops such a row for a copy that the list holds, but not for one deleted or paged away since. Once it
    // has removed them, they need not be removed again, which would otherwise tell each time that writes work.
    const QSet<QString> copyGone =
        settled.isEmpty() ? settled : settled - clientIdsOf(ownCopies(stored, _context.userId()));
    Task<> written = _context.messageCache().cacheMessages(chat, stored, _context.userId(), kind);
    if (!copyGone.isEmpty()) {
        const Task<> removed = _context.messageCache().deleteCachedMessagesByLocalIds(
            chat, QStringList(copyGone.begin(), copyGone.end()), _context.userId());
        _forgetOnceRemoved(removed, chatlinkid, copyGone);
        written = whenAll(std::vector{removed, written});
    }
    // A failure stays known while its list is written again, so that a quick return still finds the unsent texts.
    const bool failed = _writeFailed(chat);
    _unwritten.insert(chatlinkid, {.chat = chat,
                                   .stored = std::move(stored),
                                   .kind = kind,
                                   .write = serial,
                                   .failed = failed,
                                   .settled = std::move(settled)});
    _track(written, chatlinkid, serial);
}

Task<> OpenConversation::_track(Task<> write, QString chatlinkid, quint64 serial) {
    bool written = true;
    try {
        co_await write;
    } catch (const std::exception&) {
        // The queue has logged it and told the user.
        written = false;
    }
    const auto unwritten = _unwritten.find(chatlinkid);
    if (unwritten == _unwritten.end()) {
        co_return;
    }
    if (!written) {
        unwritten->failed = true;
        _startWriteRetry();
    } else if (unwritten->write == serial) {
        _unwritten.erase(unwritten);
    }
}

bool OpenConversation::_writeFailed(const KivChat& chat) const {
    const auto unwritten = _unwritten.find(chatlinkidOf(chat));
    return unwritten != _unwritten.end() && unwritten->failed;
}

void OpenConversation::_writeAgain() {
    for (const KivChat& chat : QList(_uncleared.cbegin(), _uncleared.cend())) {
        if (!_unwritten.contains(chatlinkidOf(chat))) {
            _clearAgain(chat).ignoreFailure();
        }
    }
    QList<Unwritten> failed;
    for (const Unwritten& unwritten : std::as_const(_unwritten)) {
        if (unwritten.failed) {
            failed.append(unwritten);
        }
    }
    // Those of a list written again go with its write.
    for (const QString& chatlinkid : _refusedChanges.keys()) {
        if (!_writeFailed(_refusedChanges.value(chatlinkid).first().chat)) {
            _changeAgain(chatlinkid);
        }
    }
    for (const Unwritten& unwritten : std::as_const(failed)) {
        // The open conversation's list as it is now, which has what the failed one had and what came since.
        if (isOpen(unwritten.chat)) {
            _writeMessages();
        } else {
            _store(unwritten.chat, unwritten.stored, unwritten.kind);
        }
    }
}

} // namespace quorvia
