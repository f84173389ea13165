#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "features/chat/data/controller/session/collaborator.h"
#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/message/message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvia {

/// What each conversation has asked of the store and the store has not yet taken, one queue per conversation in the
/// order it was asked: its last list, which may be the only copy of a typed text, removals, recalls and edits of
/// stored messages, which would otherwise come back as they were, and a clear of its history. A step that the store
/// refuses keeps its place and is made again, with every step after it, before the conversation's next step, when
/// writes work again or a while has passed, and at the end. It also keeps how often each history was cleared and when
/// each text was sent from here, which tell what arrives late.
class StoreWriteBehind : public Collaborator {
    Q_OBJECT

public:
    /// How soon what the store refused is made again while nothing else shows that there is room. A kill loses what
    /// the store has not taken, so it is short: a try costs one transaction of one conversation.
    static constexpr Duration kWriteRetry = std::chrono::seconds(5);

    explicit StoreWriteBehind(SessionContext& context);

    /// Hands a conversation's list to the store, in place of an earlier one that the store has not taken.
    void store(const KivChat& chat, QList<KivMessage> stored, BatchKind kind);
    /// A list of the conversation failed, and none has been taken since.
    [[nodiscard]] bool writeFailed(const KivChat& chat) const;
    /// After a failed list, the store lacks what it refused: the own texts of that list that the server never
    /// numbered, with the server's copies that settled them since.
    [[nodiscard]] std::optional<QList<KivMessage>> refusedUnsent(const KivChat& chat) const;
    /// Stores an own message of a conversation that is not open, where the user finds it on coming back: one that
    /// failed, or the server's copy that settles its unsent row. It goes as a list of the conversation, which is the
    /// list that waits to be written with the message in it, if there is one, so that neither drops it.
    void keepOwn(const KivChat& chat, const KivMessage& message);

    /// Removes, recalls or edits the stored messages that `ids` names.
    Task<> changeStored(const KivChat& chat, const QStringList& ids, const MessageTombstone& change = {});
    /// Removes the stored rows of own texts that the server never numbered, by their local ids, leaving no tombstone.
    Task<> removeUnsent(const KivChat& chat, const QStringList& localIds);
    /// Rows read from the store, with the changes that it refused, and with the server's copies in the list that it
    /// refused in place of the unsent rows that they settled: they are what the server holds meanwhile.
    /// An own unsent row that an earlier run left may have reached the server, whatever it says: that run may have
    /// handed it over while the store refused to take the mark, and then ended.
    [[nodiscard]] QList<KivMessage> withRefusedChanges(const KivChat& chat, QList<KivMessage> stored) const;

    /// Removes the conversation's stored history in place of all that it still had to take, at the user's word.
    /// Where the user asked the server at `askedAt` (the clock's `elapsed()` time) to clear it there too, what was
    /// sent from here before then and arrives late is cleared as well.
    Task<> clear(const KivChat& chat, std::optional<Duration> askedAt = std::nullopt);
    /// Removes what the server held of the conversation's stored history, after all that it still has to take, as a
    /// clear made on another device of the user. That device never knew the own texts that this one has yet to send,
    /// so their rows stay, and so does all that is under way here: this is not counted by `clearsOf`.
    Task<> clearReceived(const KivChat& chat);
    /// The store refused the last clear of the conversation's history, so its stored rows are no longer the history.
    [[nodiscard]] bool clearPending(const KivChat& chat) const;
    /// The store refused a clear made elsewhere: of its rows, only the own unsent messages are still the history, and
    /// its state is that of the history before the clear.
    [[nodiscard]] bool receivedClearPending(const KivChat& chat) const;
    /// Raised by each clear of the conversation made elsewhere.
    [[nodiscard]] int receivedClearsOf(const KivChat& chat) const;
    /// Raised by each clear of the conversation's history: what was under way before it must not come back.
    [[nodiscard]] int clearsOf(const KivChat& chat) const;
    /// An own text sent from here before the last clear that the user asked of the server, which cleared it with the
    /// history: it arrived late, such as an echo or a copy that a slow connection held, and must be neither shown nor
    /// stored.
    [[nodiscard]] bool clearedAway(const KivMessage& message) const;
    /// Notes the client id of a text that this client sends, or sends again.
    void sendingHere(const QString& clientId);

private:
    /// One thing asked of the store, until it takes it.
    struct Step {
        enum class Kind { list, change, unsentRemoval, clear, receivedClear };

        [[nodiscard]] bool isList() const { return kind == Kind::list; }

        Kind kind = Kind::list;
        quint64 serial = 0;
        /// A list's rows and how the store takes them.
        QList<KivMessage> stored;
        BatchKind batch = BatchKind::complete;
        /// The client ids of own texts whose server copy an earlier list that the store has not taken held. The
        /// store may still hold their unsent rows, which no page settles once the copy is deleted or paged away.
        QSet<QString> settled;
        /// The messages that a change names, or the local ids of the unsent rows that a removal takes.
        QStringList ids;
        MessageTombstone change;
        /// The attempt last handed to the store: only its answer counts.
        quint64 attempt = 0;
        bool underWay = false;
        /// The store took it after a step before it whose answer has yet to come.
        bool taken = false;
        /// An attempt failed, and none has been taken since.
        bool failed = false;
    };

    /// A conversation's steps, oldest first.
    struct Queue {
        KivChat chat;
        QList<Step> steps;
    };

    /// How often a conversation's history was cleared, and when the user last asked the server to clear it.
    struct Clears {
        int count = 0;
        /// Those made elsewhere, which are not counted above.
        int received = 0;
        /// By the clock's `elapsed()` time.
        std::optional<Duration> askedAt;
    };

    /// At the end, all that a conversation has yet to be taken goes again at once. Otherwise its first refused step
    /// goes, and the rest once the store has taken it: while the disk is still full, one refused write of a
    /// conversation tells as much as all of them.
    enum class Reach { firstRefused, allFromFirstRefused };

    Task<> _append(const KivChat& chat, Step step);
    /// Hands the conversation's first step that the store refused to it again, or that step and every one after it,
    /// so that the store takes them in their order. Answers the last one handed.
    std::optional<Task<>> _replay(const QString& chatlinkid, Reach reach);
    Task<> _hand(const KivChat& chat, Step& step);
    Task<> _attempt(const KivChat& chat, const Step& step);
    Task<> _track(Task<> attempt, QString chatlinkid, quint64 serial, quint64 number);
    void _answered(const QString& chatlinkid, quint64 serial, quint64 number, bool taken);
    Task<> _forgetOnceRemoved(Task<> removed, QString chatlinkid, QSet<QString> clientIds);
    void _writeAgain(Reach reach);
    void _startWriteRetry();
    [[nodiscard]] const Step* _list(const QString& chatlinkid) const;
    /// Puts the server's copy in place of each unsent row that it has settled since the store last took a list of the
    /// conversation, where the server ranks it, or drops the row where the copy is no longer in the list, as once it
    /// was deleted.
    [[nodiscard]] QList<KivMessage> _withSettledCopies(const QString& chatlinkid, QList<KivMessage> messages) const;
    [[nodiscard]] QList<KivMessage> _withEarlierRunsDoubted(QList<KivMessage> stored) const;

    /// By chat link id.
    QHash<QString, Queue> _queues;
    quint64 _serials = 0;
    quint64 _attempts = 0;
    /// Makes again what failed while nothing else shows that there is room.
    SessionTimer _writeRetry{_context};
    /// By chat link id.
    QHash<QString, Clears> _clears;
    /// By client id, when each text was last sent from here, by the clock's `elapsed()` time.
    QHash<QString, Duration> _sentHere;
};

} // namespace quorvia
