#pragma once

#include <string_view>

/// The store's SQL. In a statement about one conversation, ?1 to ?3 are its scope; in one about all of a user's,
/// ?1 and ?2 are its enterprise and owner.
namespace quorvia::message_store::sql {

inline constexpr std::string_view kWriteMessage = R"(
    INSERT OR REPLACE INTO chat_message_cache
        (tenant_key, owner_uid, chat_key, message_key, mid, local_id, sort_value, is_local, payload, updated_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))";

inline constexpr std::string_view kRewritePayload = R"(
    UPDATE chat_message_cache SET payload = ?5, updated_at = ?6
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND message_key = ?4)";

/// The newest ?4 rows, and every own row without a server id wherever it ranks: the list shown from them is written
/// back, and must hold everything that the user typed.
inline constexpr std::string_view kNewestPage = R"(
    SELECT payload FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND (is_local = 1 AND mid = '' OR sort_value >= ifnull(
        (SELECT sort_value FROM chat_message_cache WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3
         ORDER BY sort_value DESC LIMIT 1 OFFSET ?4 - 1), -9223372036854775808))
    ORDER BY sort_value DESC)";

inline constexpr std::string_view kOlderPage = R"(
    SELECT payload FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND sort_value < ?4
    ORDER BY sort_value DESC LIMIT ?5)";

inline constexpr std::string_view kSortValueOf = R"(
    SELECT sort_value FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND message_key = ?4)";

inline constexpr std::string_view kAllRows = R"(
    SELECT message_key, mid, local_id, payload FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3)";

inline constexpr std::string_view kLocalRows = R"(
    SELECT message_key, mid, local_id, payload FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND is_local = 1)";

/// Every conversation of one user of one enterprise that holds an own row without a server id.
inline constexpr std::string_view kChatsWithUnsentRows = R"(
    SELECT DISTINCT chat_key FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND is_local = 1 AND mid = '')";

/// The server's copy of an own message is read with the client id as its local id.
inline constexpr std::string_view kHasServerCopy = R"(
    SELECT 1 FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND local_id = ?4 AND mid <> '' LIMIT 1)";

inline constexpr std::string_view kOldestMid = R"(
    SELECT mid FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND mid <> ''
    ORDER BY sort_value ASC LIMIT 1)";

inline constexpr std::string_view kNewestMid = R"(
    SELECT mid FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND mid <> ''
    ORDER BY sort_value DESC LIMIT 1)";

inline constexpr std::string_view kDeleteByKey =
    "DELETE FROM chat_message_cache WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND message_key = ?4";

/// Only a row that the server never numbered, whether the user typed it or the client made it as a tip: a server's
/// copy carries the client id of its text as well.
inline constexpr std::string_view kDeleteByLocalId =
    "DELETE FROM chat_message_cache WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND local_id = ?4 "
    "AND mid = ''";

inline constexpr std::string_view kDeleteReceivedBefore = R"(
    DELETE FROM chat_message_cache
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND is_local = 0 AND sort_value < ?4)";

/// Pruning never takes an own row without a server id: it is the only record of what the user typed.
inline constexpr std::string_view kPruneConversation = R"(
    DELETE FROM chat_message_cache WHERE rowid IN (
        SELECT rowid FROM chat_message_cache
        WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND NOT (is_local = 1 AND mid = '')
        ORDER BY sort_value DESC LIMIT -1 OFFSET ?4))";

/// Keeps ?1 rows. It takes the excess from the old end, since ranking the rows that stay would read them all.
inline constexpr std::string_view kPruneGlobal = R"(
    DELETE FROM chat_message_cache WHERE rowid IN (
        SELECT rowid FROM chat_message_cache
        WHERE NOT (is_local = 1 AND mid = '')
        ORDER BY updated_at ASC, sort_value ASC
        LIMIT max(0, (SELECT count(*) FROM chat_message_cache) - ?1)))";

inline constexpr std::string_view kWriteTombstone = R"(
    INSERT OR REPLACE INTO chat_message_tombstone
        (tenant_key, owner_uid, chat_key, mid, operation, revision, content, updated_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))";

inline constexpr std::string_view kAnyTombstone =
    "SELECT 1 FROM chat_message_tombstone WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 LIMIT 1";

inline constexpr std::string_view kTombstoneOf = R"(
    SELECT operation, content, updated_at, rowid FROM chat_message_tombstone
    WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 AND mid = ?4)";

inline constexpr std::string_view kReadState = R"(
    SELECT oldest_mid, newest_mid, server_last_mid, revision, cache_epoch, has_more_older IS NOT 0, has_forward_gap IS 1
    FROM chat_sync_state WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3)";

inline constexpr std::string_view kWriteState = R"(
    INSERT OR REPLACE INTO chat_sync_state
        (tenant_key, owner_uid, chat_key, oldest_mid, newest_mid, server_last_mid, revision, cache_epoch,
         has_more_older, has_forward_gap, last_sync_at, last_access_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11))";

inline constexpr std::string_view kWriteMidRange = R"(
    INSERT INTO chat_sync_state (tenant_key, owner_uid, chat_key, oldest_mid, newest_mid, last_access_at)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6)
    ON CONFLICT (tenant_key, owner_uid, chat_key) DO UPDATE SET oldest_mid = ?4, newest_mid = ?5, last_access_at = ?6)";

inline constexpr std::string_view kTouch =
    "UPDATE chat_sync_state SET last_access_at = ?4 WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3";

inline constexpr std::string_view kClearMessages =
    "DELETE FROM chat_message_cache WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3";
/// Spares the local rows without a server id, of which the own messages, which the server never held, stay: which
/// those are the payload tells, and the caller sorts out.
inline constexpr std::string_view kClearReceivedMessages =
    "DELETE FROM chat_message_cache WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3 "
    "AND NOT (is_local = 1 AND mid = '')";
inline constexpr std::string_view kClearTombstones =
    "DELETE FROM chat_message_tombstone WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3";
inline constexpr std::string_view kClearState =
    "DELETE FROM chat_sync_state WHERE tenant_key = ?1 AND owner_uid = ?2 AND chat_key = ?3";

} // namespace quorvia::message_store::sql
