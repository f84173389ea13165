#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "features/chat/data/controller/controller_types.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/data/controller/session/collaborator.h"
#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/conversation/chat.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvia {

/// The open conversation and its visible messages. Nothing here notifies but `publish`.
class OpenConversation : public Collaborator {
    Q_OBJECT

public:
    using Predicate = std::function<bool(const KivMessage&)>;
    using Change = std::function<KivMessage(const KivMessage&)>;

    /// How soon a write that failed is tried again while nothing else shows that there is room. A kill loses what
    /// the store has not taken, so it is short: a try costs one transaction of one conversation.
    static constexpr Duration kWriteRetry = std::chrono::seconds(5);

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
    };

    explicit OpenConversation(SessionContext& context);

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

    /// Has the visible messages written to the store, outside this turn of the event loop.
    void cacheMessages() { _cacheWrite.request(); }
    /// Hands a write that `cacheMessages` asked for to the store now, in place of the next turn.
    void flushCache() { _cacheWrite.flush(); }
    /// Caches and notifies.
    void publish();
    /// Removes the conversation's stored history, and the visible one if it is open, at the user's word: nothing that
    /// was under way in it before comes back. Where the user asked the server at `askedAt` (the clock's `elapsed()`
    /// time) to clear it there too, what was sent from here before then and arrives late is cleared as well.
    Task<> clearHistory(const KivChat& chat, std::optional<Duration> askedAt = std::nullopt);
    /// Removes the history of the open conversation that the server has withdrawn. What the user has typed or sent is
    /// no part of it, so it may still come back, and a list that the store refused is still written again.
    Task<> withdrawHistory();
    /// Raised by each clear of the conversation's history: what was under way before it must not come back.
    [[nodiscard]] int clearsOf(const KivChat& chat) const;
    /// An own text sent from here before the last clear that the user asked of the server, which cleared it with the
    /// history: it arrived late, such as an echo or a copy that a slow connection held, and must be neither shown nor
    /// stored.
    [[nodiscard]] bool clearedAway(const KivMessage& message) const;
    /// Notes the client id of a text that this client sends, or sends again.
    void sendingHere(const QString& clientId);
    /// The store refused the last clear of the conversation's history, so its stored rows are no longer the history.
    [[nodiscard]] bool clearPending(const KivChat& chat) const;
    /// Removes, recalls or edits the stored messages that `ids` names. A change that the store refuses is made again
    /// before the conversation's next write, when writes work again or a while has passed, and at the end.
    Task<> changeStored(const KivChat& chat, const QStringList& ids, const MessageTombstone& change = {});
    /// Removes the stored rows of own texts that the server never numbered, by their local ids, leaving no tombstone.
    /// A removal that the store refuses is made again as a refused change is.
    Task<> removeUnsent(const KivChat& chat, const QStringList& localIds);
    /// Rows read from the store, with the changes that it refused, and with the server's copies in the lists that it
    /// refused in place of the unsent rows that they settled: they are what the server holds meanwhile.
    [[nodiscard]] QList<KivMessage> withRefusedChanges(const KivChat& chat, QList<KivMessage> stored) const;
    /// Stores an own message that failed in a conversation that is not open, where the user finds it on coming back.
    /// A list of that conversation that waits to be written again takes it too, so that it does not drop the message.
    void keepFailed(const KivChat& chat, const KivMessage& failed);

signals:
    /// The conversation is being closed or replaced. Changes to its messages are still stored.
    void leaving();
    /// The history of this conversation, open or not, is about to be removed.
    void clearing(const QString& chatlinkid);
    /// The messages changed, by whatever brought the change: the server, the store or the user.
    void changed();

private:
    /// A conversation's last list handed to the store, until the store has taken it.
    struct Unwritten {
        KivChat chat;
        QList<KivMessage> stored;
        BatchKind kind = BatchKind::complete;
        quint64 write = 0;
        /// A write of the conversation failed, and none has been taken since.
        bool failed = false;
        /// The client ids of own texts whose server copy an earlier list that the store has not taken held. The store
        /// may still hold their unsent rows, which no page settles once the copy is deleted or paged away.
        QSet<QString> settled;
    };

    /// A change of stored messages that the store refused, until it takes it.
    struct RefusedChange {
        KivChat chat;
        QStringList ids;
        MessageTombstone change;
        quint64 serial = 0;
        /// Removes only the unsent rows that `ids` names by their local ids, and leaves no tombstone.
        bool unsent = false;
    };

    /// How often a conversation's history was cleared, and when the user last asked the server to clear it.
    struct Clears {
        int count = 0;
        /// By the clock's `elapsed()` time.
        std::optional<Duration> askedAt;
    };

    void _switchTo(std::optional<KivChat> chat);
    Task<> _removeHistory(const KivChat& chat);
    void _writeMessages();
    void _store(const KivChat& chat, QList<KivMessage> stored, BatchKind kind);
    Task<> _track(Task<> write, QString chatlinkid, quint64 serial);
    Task<> _trackClear(Task<> clear, KivChat chat);
    Task<> _clearAgain(const KivChat& chat);
    Task<> _trackChange(Task<> change, RefusedChange refused);
    Task<> _makeChange(const RefusedChange& change);
    void _changeAgain(const QString& chatlinkid);
    void _startWriteRetry();
    [[nodiscard]] bool _writeFailed(const KivChat& chat) const;
    void _writeAgain();
    /// Puts the server's copy in place of each unsent row that it has settled since the store last took a list of the
    /// conversation, or drops the row where the copy is no longer in the list, as once it was deleted.
    [[nodiscard]] QList<KivMessage> _withSettledCopies(const QString& chatlinkid, QList<KivMessage> messages) const;
    Task<> _forgetOnceRemoved(Task<> removed, QString chatlinkid, QSet<QString> clientIds);
    void _raiseRevision();

    std::optional<KivChat> _chat;
    int _generation = 0;
    View _view;
    MessageList _messages;
    quint64 _revision = 0;
    CoalescedWrite _cacheWrite;
    /// By chat link id. A list whose write failed may be the only copy of a typed text, so it is kept and written
    /// again when the user leaves its conversation, when writes work again or a while has passed, and at the end.
    QHash<QString, Unwritten> _unwritten;
    /// Writes what failed again while nothing else shows that there is room.
    SessionTimer _writeRetry{_context};
    quint64 _writes = 0;
    /// By chat link id.
    QHash<QString, Clears> _clears;
    /// By client id, when each text was last sent from here, by the clock's `elapsed()` time.
    QHash<QString, Duration> _sentHere;
    /// By chat link id, the conversations whose history the store could not clear, done again with the writes.
    QHash<QString, KivChat> _uncleared;
    /// By chat link id, oldest first: a row that the server deleted or changed would otherwise come back as it was.
    QHash<QString, QList<RefusedChange>> _refusedChanges;
    quint64 _changes = 0;
};

} // namespace quorvia
