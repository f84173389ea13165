#include "features/chat/data/store/schema.h"

#include "features/chat/data/store/store_types.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace quorvia::message_store {
namespace {

constexpr qint64 kVersion = 2;
constexpr std::string_view kMarkVersion = "PRAGMA user_version = 2";

// Runs only at version 0, since these statements fail on a table that exists. The tables keep
// SQLite's implicit rowid: pruning deletes by it, and it orders tombstones of the same
// millisecond.
constexpr auto kCreate = std::to_array<std::string_view>({
    R"(CREATE TABLE chat_message_cache (
        tenant_key TEXT NOT NULL,
        owner_uid TEXT NOT NULL,
        chat_key TEXT NOT NULL,
        message_key TEXT NOT NULL,
        mid TEXT NOT NULL DEFAULT '',
        local_id TEXT NOT NULL DEFAULT '',
        sort_value INTEGER NOT NULL,
        is_local INTEGER NOT NULL DEFAULT 0,
        payload TEXT NOT NULL,
        updated_at INTEGER NOT NULL,
        PRIMARY KEY (tenant_key, owner_uid, chat_key, message_key)))",
    "CREATE INDEX idx_chat_message_window ON chat_message_cache (tenant_key, owner_uid, chat_key, sort_value DESC)",
    "CREATE INDEX idx_chat_message_updated ON chat_message_cache (updated_at DESC)",
    R"(CREATE TABLE chat_message_tombstone (
        tenant_key TEXT NOT NULL,
        owner_uid TEXT NOT NULL,
        chat_key TEXT NOT NULL,
        mid TEXT NOT NULL,
        operation TEXT NOT NULL,
        revision TEXT NOT NULL DEFAULT '',
        content TEXT NOT NULL DEFAULT '',
        updated_at INTEGER NOT NULL,
        PRIMARY KEY (tenant_key, owner_uid, chat_key, mid)))",
    R"(CREATE TABLE chat_sync_state (
        tenant_key TEXT NOT NULL,
        owner_uid TEXT NOT NULL,
        chat_key TEXT NOT NULL,
        oldest_mid TEXT NOT NULL DEFAULT '',
        newest_mid TEXT NOT NULL DEFAULT '',
        server_last_mid TEXT NOT NULL DEFAULT '',
        revision TEXT NOT NULL DEFAULT '',
        cache_epoch TEXT NOT NULL DEFAULT '',
        has_more_older INTEGER NOT NULL DEFAULT 1,
        has_forward_gap INTEGER NOT NULL DEFAULT 0,
        last_sync_at INTEGER NOT NULL DEFAULT 0,
        last_access_at INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (tenant_key, owner_uid, chat_key)))",
});

/// The page cache, in KiB, may grow to about the size of a full file, so that pruning need not read it back.
constexpr auto kPragmas = std::to_array<std::string_view>(
    {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA cache_size=-12288"});

void configure(sqlite::Database& database) {
    for (const std::string_view pragma : kPragmas) {
        try {
            database.execute(pragma);
        } catch (const DatabaseException&) {
            // They only buy speed, and some file systems refuse them.
        }
    }
}

qint64 versionOf(sqlite::Database& database) {
    return database.integer("PRAGMA user_version");
}

bool tombstonesHaveContent(sqlite::Database& database) {
    return database.integer("SELECT 1 FROM pragma_table_info('chat_message_tombstone') WHERE name = 'content'") != 0;
}

void migrate(sqlite::Database& database) {
    // Read again under the lock: another store may have just done the work.
    const qint64 version = versionOf(database);
    if (version == 0) {
        for (const std::string_view statement : kCreate) {
            database.execute(statement);
        }
    } else if (version < kVersion && !tombstonesHaveContent(database)) {
        // SQLite adds a NOT NULL column only with a non-null default. Recalls stored earlier thus
        // read as empty content, for which recallText supplies the notice.
        database.execute("ALTER TABLE chat_message_tombstone ADD COLUMN content TEXT NOT NULL DEFAULT ''");
    }
    database.execute(kMarkVersion);
}

} // namespace

sqlite::Database openDatabase(const QString& path) {
    // SQLite creates a missing file, but not its folder.
    QDir().mkpath(QFileInfo(path).path());
    sqlite::Database database(path);
    configure(database);
    if (versionOf(database) != kVersion) {
        database.transaction([&database] { migrate(database); }, sqlite::Database::Lock::exclusive);
    }
    return database;
}

} // namespace quorvia::message_store
