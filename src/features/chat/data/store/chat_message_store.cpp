#include "features/chat/data/store/chat_message_store.h"

#include "base/text.h"
#include "core/config/build_settings.h"
#include "core/storage/session_store.h"
#include "features/chat/data/store/schema.h"
#include "features/chat/data/store/statements.h"
#include "features/chat/data/store/stored_conversation.h"
#include "features/chat/domain/json_readers.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <utility>

namespace quorvia {

using message_store::StoredConversation;

/// One attempt to open the file, shared by the operations queued behind it. They are queued at once and do not wait
/// for it on the UI thread, where a later call could overtake them.
class SqliteChatMessageStore::Opening {
public:
    explicit Opening(PathProvider pathProvider) : _pathProvider(std::move(pathProvider)) {}

    /// The one call that any thread may make.
    [[nodiscard]] bool hasFailed() const { return _failed; }

    /// Opens the file at the first call, and repeats a failure at every later one.
    sqlite::Database& database() {
        if (_failure) {
            std::rethrow_exception(_failure);
        }
        if (!_database) {
            _open();
        }
        return *_database;
    }

    void close() { _database.reset(); }

private:
    void _open() {
        try {
            _database.emplace(message_store::openDatabase(_pathProvider()));
        } catch (const std::exception&) {
            _failure = std::current_exception();
            _failed = true;
            throw;
        }
    }

    PathProvider _pathProvider;
    std::optional<sqlite::Database> _database;
    std::exception_ptr _failure;
    std::atomic<bool> _failed = false;
};

SqliteChatMessageStore::PathProvider SqliteChatMessageStore::defaultDatabasePathProvider() {
    const QString name = u"kiv_chat_cache_v1"_s + SessionStore::fileNameSuffix() + u".db"_s;
    return [path = QDir(BuildSettings::current().supportFolder).filePath(name)] { return path; };
}

SqliteChatMessageStore::SqliteChatMessageStore(Clock& clock, PathProvider databasePathProvider)
    : _clock(clock), _databasePathProvider(std::move(databasePathProvider)) {}

SqliteChatMessageStore::~SqliteChatMessageStore() {
    if (_opening) {
        _worker.run([opening = _opening] { opening->close(); });
    }
}

template <class Operation>
auto SqliteChatMessageStore::_runOnFile(Operation operation) {
    if (!_opening || _opening->hasFailed()) {
        _opening = std::make_shared<Opening>(_databasePathProvider);
    }
    return _worker.run(
        [opening = _opening, operation = std::move(operation)] { return operation(opening->database()); });
}

template <class Operation>
auto SqliteChatMessageStore::_run(ChatCacheScope scope, Operation operation) {
    return _runOnFile([scope = std::move(scope), now = _clock.now(), operation = std::move(operation)](
                          sqlite::Database& database) { return operation(StoredConversation(database, scope, now)); });
}

Task<> SqliteChatMessageStore::upsertMessages(ChatCacheScope scope, QList<KivMessage> messages, BatchKind kind) {
    if (messages.isEmpty()) {
        return Task<>::ready();
    }
    return _run(std::move(scope),
                [messages = std::move(messages), kind](StoredConversation rows) { rows.upsert(messages, kind); });
}

Task<QList<KivMessage>> SqliteChatMessageStore::loadRecent(ChatCacheScope scope) {
    return _run(std::move(scope), [](StoredConversation rows) { return rows.newestPage(kPageSize); });
}

Task<QList<KivMessage>> SqliteChatMessageStore::loadOlder(ChatCacheScope scope, KivMessage anchor, int pageSize) {
    return _run(std::move(scope), [anchor = std::move(anchor), pageSize](StoredConversation rows) {
        return rows.pageBefore(anchor, std::max(pageSize, 0));
    });
}

Task<> SqliteChatMessageStore::deleteMessages(ChatCacheScope scope, const QStringList& ids,
                                              MessageTombstone tombstone) {
    const QStringList named = distinctIds(ids);
    if (named.isEmpty()) {
        return Task<>::ready();
    }
    return _run(std::move(scope),
                [named, tombstone = std::move(tombstone)](StoredConversation rows) { rows.bury(named, tombstone); });
}

Task<> SqliteChatMessageStore::deleteMessagesByLocalIds(ChatCacheScope scope, const QStringList& localIds) {
    const QStringList named = distinctIds(localIds);
    if (named.isEmpty()) {
        return Task<>::ready();
    }
    return _run(std::move(scope), [named](StoredConversation rows) { rows.removeByLocalIds(named); });
}

Task<> SqliteChatMessageStore::deleteMessagesBefore(ChatCacheScope scope, KivMessage anchor) {
    return _run(std::move(scope),
                [anchor = std::move(anchor)](StoredConversation rows) { rows.removeReceivedBefore(anchor); });
}

Task<> SqliteChatMessageStore::clearConversation(ChatCacheScope scope, ClearKind kind) {
    return _run(std::move(scope), [kind](StoredConversation rows) { rows.clear(kind); });
}

Task<QStringList> SqliteChatMessageStore::chatsWithUnsentMessages(QString tenantKey, QString ownerUid) {
    return _runOnFile([tenantKey = std::move(tenantKey), ownerUid = std::move(ownerUid)](sqlite::Database& database) {
        QStringList chatKeys;
        for (sqlite::Query row = database.query(message_store::sql::kChatsWithUnsentRows, tenantKey, ownerUid);
             row.next();) {
            chatKeys.append(row.text(0));
        }
        return chatKeys;
    });
}

Task<ChatSyncState> SqliteChatMessageStore::readSyncState(ChatCacheScope scope) {
    return _run(std::move(scope), [](StoredConversation rows) { return rows.syncState(); });
}

Task<> SqliteChatMessageStore::writeSyncState(ChatCacheScope scope, ChatSyncState state) {
    return _run(std::move(scope), [state = std::move(state)](StoredConversation rows) { rows.setSyncState(state); });
}

} // namespace quorvia
