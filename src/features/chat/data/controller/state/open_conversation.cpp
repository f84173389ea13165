#include "features/chat/data/controller/state/open_conversation.h"

#include "base/async.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/server_texts.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <utility>

namespace quorvia {
namespace {

/// The store keeps no more of a conversation, so older ones need not be written again and again.
constexpr qsizetype kStoredMessages = 500;
/// Freeing a longer history takes longer than a frame.
constexpr qsizetype kMessagesFreedAtOnce = 500;

template <class Messages>
QString firstMidOf(const Messages& messages) {
    const auto found =
        std::ranges::find_if(messages, [](const KivMessage& message) { return message.mid().has_value(); });
    return found == messages.end() ? QString() : *found->mid();
}

} // namespace

OpenConversation::OpenConversation(SessionContext& context, StoreWriteBehind& writeBehind)
    : Collaborator(context), _writeBehind(writeBehind), _cacheWrite(context, [this] { _writeMessages(); }) {}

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
    if (std::optional<QList<KivMessage>> unsent = _writeBehind.refusedUnsent(*_chat)) {
        setMessages(*std::move(unsent));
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
    // A long history is freed once the conversation that replaces it has been shown, its messages a slice at a time.
    if (_messages.items().size() > kMessagesFreedAtOnce) {
        MessageList replaced = std::exchange(_messages, MessageList());
        releaseAfterThisTurn(this, replaced.takeItems());
        releaseAfterThisTurn(this, std::move(replaced));
    }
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

Task<> OpenConversation::clearHistory(const KivChat& chat, std::optional<Duration> askedAt) {
    _forgetView(chat);
    return _writeBehind.clear(chat, askedAt);
}

Task<> OpenConversation::clearReceivedHistory(const KivChat& chat) {
    QList<KivMessage> unsent = messages();
    unsent.removeIf([this](const KivMessage& message) { return !isOwnUnsentMessage(message, _context.userId()); });
    const bool keeps = isOpen(chat) && !unsent.isEmpty();
    _forgetView(chat, std::move(unsent));
    const Task<> cleared = _writeBehind.clearReceived(chat);
    if (keeps) {
        // After the clear, so that the store holds them as the view does.
        _cacheWrite.request();
    }
    return cleared;
}

Task<> OpenConversation::withdrawHistory(QList<KivMessage> kept) {
    _forgetView(*_chat);
    const Task<> cleared = _context.messageCache().clearCachedMessages(*_chat, _context.userId());
    setMessages(std::move(kept));
    // The list that waits to be written again holds the withdrawn history. This one takes its place now, before a step
    // of the conversation, or word that writes work again, has that one made again after the clear.
    _cacheWrite.request();
    _cacheWrite.flush();
    return cleared;
}

void OpenConversation::_forgetView(const KivChat& chat, QList<KivMessage> kept) {
    emit clearing(chatlinkidOf(chat));
    if (isOpen(chat)) {
        const bool empty = kept.isEmpty();
        setMessages(std::move(kept));
        _view.earlyMessages = {};
        if (_view.loaded && empty) {
            setViewState(ChatHistoryViewState::loadedEmpty);
        }
    }
}

void OpenConversation::_switchTo(std::optional<KivChat> chat) {
    emit leaving();
    // A list that the store refused goes again with the write that leaving hands over, or as one of its own.
    if (_chat && _writeBehind.writeFailed(*_chat)) {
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
    const bool mayLackStored = _view.storedUnread || _view.storedReading;
    _writeBehind.store(*_chat, std::move(stored), mayLackStored ? BatchKind::receivedOnly : BatchKind::complete);
}

} // namespace quorvia
