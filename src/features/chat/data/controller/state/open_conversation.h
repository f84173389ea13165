#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "features/chat/data/controller/controller_types.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/data/controller/session/collaborator.h"
#include "features/chat/data/controller/state/store_write_behind.h"
#include "features/chat/domain/conversation/chat.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvia {

/// The open conversation and its visible messages, which it hands to the write-behind. Nothing here notifies but
/// `publish`.
class OpenConversation : public Collaborator {
    Q_OBJECT

public:
    using Predicate = std::function<bool(const KivMessage&)>;
    using Change = std::function<KivMessage(const KivMessage&)>;

    /// Starts anew with each opening.
    struct View {
        ChatHistoryViewState state = ChatHistoryViewState::loading;
        std::optional<QString> error;
        /// The conversation is shown and entered on the server. History is requested only then.
        bool visible = false;
        bool hasOlderMessages = true;
        /// The newest page, from the server or the store, is among the messages.
        bool loaded = false;
        /// What arrived live while a newest page was awaited, which may have been put together before it.
        MessageList earlyMessages;
        /// The stored messages could not be read, so the list may lack failed texts that the store holds: a write of
        /// it must not take those.
        bool storedUnread = false;
        /// The stored messages are still being read: the same holds until they are.
        bool storedReading = false;
    };

    OpenConversation(SessionContext& context, StoreWriteBehind& writeBehind);

    [[nodiscard]] const std::optional<KivChat>& chat() const { return _chat; }
    /// Raised by each opening.
    [[nodiscard]] int generation() const { return _generation; }
    /// By `sameChat`.
    [[nodiscard]] bool isOpen(const KivChat& chat) const;
    /// By `chatlinkidOf`.
    [[nodiscard]] bool isOpenLink(const QString& chatlinkid) const;
    [[nodiscard]] bool isOpenGroup(const QString& groupid) const;

    void open(KivChat chat);
    void close();
    /// Takes a newer copy of the open conversation; any other is ignored.
    void refreshChat(const KivChat& chat);

    [[nodiscard]] View& view() { return _view; }
    [[nodiscard]] const View& view() const { return _view; }
    void setViewState(ChatHistoryViewState state, std::optional<QString> error = std::nullopt);
    /// The same, but only while an open conversation has no message to show.
    void setEmptyViewState(ChatHistoryViewState state, std::optional<QString> error = std::nullopt);

    /// Oldest first. A copy of the list never changes.
    [[nodiscard]] const QList<KivMessage>& messages() const { return _messages.items(); }
    /// Raised by each change of the messages.
    [[nodiscard]] quint64 revision() const { return _revision; }
    [[nodiscard]] std::optional<KivMessage> findLocal(const QString& localId) const;
    [[nodiscard]] QString oldestMid() const;
    [[nodiscard]] QString newestMid() const;

    void setMessages(QList<KivMessage> messages);
    void append(const KivMessage& message);
    void upsert(const KivMessage& message);
    /// Both answer whether any message matched.
    bool updateWhere(const Predicate& matches, const Change& change);
    bool removeWhere(const Predicate& matches);
    /// Changes an own message, unless the server's copy has already taken its place.
    bool updateUnconfirmed(const QString& localId, const Change& change);

    /// Has the visible messages written to the store, outside this turn of the event loop, by the write-behind.
    void cacheMessages() { _cacheWrite.request(); }
    /// Hands a write that `cacheMessages` asked for to the store now, in place of the next turn.
    void flushCache() { _cacheWrite.flush(); }
    /// Caches and notifies.
    void publish();
    /// Removes the conversation's stored history, and the visible one if it is open, at the user's word: nothing that
    /// was under way in it before comes back. Where the user asked the server at `askedAt` (the clock's `elapsed()`
    /// time) to clear it there too, what was sent from here before then and arrives late is cleared as well.
    Task<> clearHistory(const KivChat& chat, std::optional<Duration> askedAt = std::nullopt);
    /// The same for a clear that the user made on another device, which never knew the own texts that this one has
    /// yet to send, and which the server never held: they stay, shown and stored, and so does what is under way.
    Task<> clearReceivedHistory(const KivChat& chat);
    /// Removes the history of the open conversation that the server has withdrawn. What the user has typed or sent is
    /// no part of it: `kept` shows in its place and goes to the store at once, in place of a list that waits to be
    /// written again, which holds the withdrawn history.
    Task<> withdrawHistory(QList<KivMessage> kept);

signals:
    /// The conversation is being closed or replaced. Changes to its messages are still stored.
    void leaving();
    /// The history of this conversation, open or not, is about to be removed.
    void clearing(const QString& chatlinkid);
    /// The messages changed, by whatever brought the change: the server, the store or the user.
    void changed();

private:
    void _switchTo(std::optional<KivChat> chat);
    /// Shows only `kept` if the conversation is open.
    void _forgetView(const KivChat& chat, QList<KivMessage> kept = {});
    void _writeMessages();
    void _raiseRevision();

    StoreWriteBehind& _writeBehind;
    std::optional<KivChat> _chat;
    int _generation = 0;
    View _view;
    MessageList _messages;
    quint64 _revision = 0;
    CoalescedWrite _cacheWrite;
};

} // namespace quorvia
