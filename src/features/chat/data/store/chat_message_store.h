#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "base/worker.h"
#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/message/message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvia {

/// The local cache of messages: one SQLite file per profile, holding the newest 500 messages of each conversation
/// and 20,000 in all, besides the own messages that the server has yet to confirm, which no limit takes.
///
/// Operations run on the store's own thread in the order they were called, each as a whole or not at all, and fail
/// with `DatabaseException`. The file is opened at the first one; when that fails, so do all that waited for it, and
/// the next tries again. Whoever holds the store last finishes the queued work and closes the file.
class SqliteChatMessageStore {
public:
    /// Answers the database file's path. It is called on the store's thread, at every opening.
    using PathProvider = std::function<QString()>;

    static constexpr int kPageSize = 30;

    /// The file of this process's profile in the application-support folder.
    [[nodiscard]] static PathProvider defaultDatabasePathProvider();

    explicit SqliteChatMessageStore(Clock& clock, PathProvider databasePathProvider = defaultDatabasePathProvider());
    SqliteChatMessageStore(const SqliteChatMessageStore&) = delete;
    SqliteChatMessageStore& operator=(const SqliteChatMessageStore&) = delete;
    ~SqliteChatMessageStore();

    /// Stores a batch as earlier deletions, recalls and edits left it, and drops the local rows it no longer lists.
    Task<> upsertMessages(ChatCacheScope scope, QList<KivMessage> messages, BatchKind kind = BatchKind::complete);

    /// Pages come oldest first. A damaged row is left out, so a page may be short. The newest page also holds every
    /// own message that the server has yet to confirm, wherever it ranks.
    Task<QList<KivMessage>> loadRecent(ChatCacheScope scope);
    Task<QList<KivMessage>> loadOlder(ChatCacheScope scope, KivMessage anchor, int pageSize = kPageSize);

    /// Deletes, recalls or edits the messages that go by any of the ids, now and whenever they are stored again.
    Task<> deleteMessages(ChatCacheScope scope, const QStringList& ids, MessageTombstone tombstone = {});
    /// Removes rows and remembers nothing of it.
    Task<> deleteMessagesByLocalIds(ChatCacheScope scope, const QStringList& localIds);
    /// Removes the server's messages that are older than the anchor. Local rows and tombstones stay.
    Task<> deleteMessagesBefore(ChatCacheScope scope, KivMessage anchor);
    /// Removes the conversation's messages, tombstones and sync state; of the messages, what `kind` says.
    Task<> clearConversation(ChatCacheScope scope, ClearKind kind = ClearKind::everything);

    /// The chat keys of the user's conversations that hold own messages the server has yet to confirm.
    Task<QStringList> chatsWithUnsentMessages(QString tenantKey, QString ownerUid);

    Task<ChatSyncState> readSyncState(ChatCacheScope scope);
    Task<> writeSyncState(ChatCacheScope scope, ChatSyncState state);

private:
    class Opening;

    /// On the store's thread, with the open file.
    template <class Operation>
    auto _runOnFile(Operation operation);
    template <class Operation>
    auto _run(ChatCacheScope scope, Operation operation);

    Clock& _clock;
    PathProvider _databasePathProvider;
    std::shared_ptr<Opening> _opening;
    SerialWorker _worker;
};

} // namespace quorvia
