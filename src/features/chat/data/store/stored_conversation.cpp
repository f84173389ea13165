/*
 * Carries out the reads and writes of one conversation, with _query binding the scope as the first
 * three values of each statement. A batch is checked against the tombstones, written, cleared of
 * outdated local rows and pruned, after which the range of server ids is read back from what
 * remains. bury works the other way round: it stores the tombstones first and then changes the
 * rows already there. Writes of several steps share a transaction, whereas marking a conversation
 * as read is a separate write that may fail.
 */
#include "features/chat/data/store/stored_conversation.h"

#include "features/chat/data/store/message_rows.h"
#include "features/chat/data/store/statements.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <utility>

namespace quorvia::message_store {
namespace {

// Own rows without a server id neither count towards this limit nor are pruned, so a conversation
// may hold more.
constexpr qint64 kRowsPerConversation = 500;
constexpr qint64 kRowsPerFile = 20'000;

} // namespace

StoredConversation::StoredConversation(sqlite::Database& database, const ChatCacheScope& scope, Instant now)
    : _database(database),
      _tenantKey(scope.tenantKey.toUtf8()),
      _ownerUid(scope.ownerUid.toUtf8()),
      _chatKey(scope.chatKey.toUtf8()),
      _now(now),
      _nowMs(toEpochMilliseconds(now)) {}

void StoredConversation::upsert(const QList<KivMessage>& messages, BatchKind kind) {
    _database.transaction([&] {
        // The rows go in first, because the cleanup needs the written keys and looks for server
        // copies in the table. An empty complete batch therefore removes all local rows of the
        // conversation.
        _dropStaleLocalRows(_writeRows(messages), kind);
        _execute(sql::kPruneConversation, kRowsPerConversation);
        // Comes after pruning, so that the oldest id is that of a row still stored.
        _writeStateFromMessages();
    });
    // Covers the whole file and binds only the limit, hence not _execute, which would put the
    // scope first. With 20030 rows, up to 30 of the least recently updated go.
    _database.execute(sql::kPruneGlobal, kRowsPerFile);
}

QList<KivMessage> StoredConversation::newestPage(int pageSize) {
    // With a page size of 50 the statement starts at the 50th newest row, or takes all rows if
    // there are fewer. Unsent own rows come on top, so the page may be longer.
    QList<KivMessage> page = _decodeRows(_query(sql::kNewestPage, pageSize));
    _touch();
    return page;
}

QList<KivMessage> StoredConversation::pageBefore(const KivMessage& anchor, int pageSize) {
    QList<KivMessage> page = _decodeRows(_query(sql::kOlderPage, _positionOf(anchor), pageSize));
    _touch();
    return page;
}

void StoredConversation::bury(const QStringList& ids, const MessageTombstone& tombstone) {
    const QSet<QString> named(ids.begin(), ids.end());
    const auto isNamed = [&named](const QString& id) { return named.contains(id); };
    _database.transaction([&] {
        // Written for each id whether or not a row exists, so that a copy arriving later is caught
        // by _writeRows.
        for (const QString& id : ids) {
            _execute(sql::kWriteTombstone, id, operationName(tombstone.operation), tombstone.revision,
                     tombstone.content, _nowMs);
        }
        // The operation may name a message by an id that stands only in its payload, which no
        // column can be searched for, so each row is decoded and compared.
        for (const Row& row : _rows(sql::kAllRows)) {
            if (std::ranges::any_of(messageIdentityValues(row.mid, row.localId, row.payload), isNamed)) {
                _applyToRow(row, tombstone);
            }
        }
        _writeStateFromMessages();
    });
}

void StoredConversation::removeByLocalIds(const QStringList& localIds) {
    _database.transaction([&] {
        for (const QString& localId : localIds) {
            // Takes only rows without a server id, so the stored id range stays right without an
            // update.
            _execute(sql::kDeleteByLocalId, localId);
        }
    });
}

void StoredConversation::removeReceivedBefore(const KivMessage& anchor) {
    _execute(sql::kDeleteReceivedBefore, _positionOf(anchor));
}

void StoredConversation::clear(ClearKind kind) {
    _database.transaction([this, kind] {
        _execute(kind == ClearKind::everything ? sql::kClearMessages : sql::kClearReceivedMessages);
        if (kind == ClearKind::received) {
            // The statement before has left only local rows without a server id; this sorts them
            // by payload.
            _removeLocalRowsNotOwnUnsent();
        }
        _execute(sql::kClearTombstones);
        _execute(sql::kClearState);
    });
}

ChatSyncState StoredConversation::syncState() {
    sqlite::Query row = _query(sql::kReadState);
    if (!row.next()) {
        // The default says that older history may exist, which also holds again after a clear has
        // deleted the state row.
        return {};
    }
    return {
        .oldestMid = row.text(0),
        .newestMid = row.text(1),
        .serverLastMid = row.text(2),
        .revision = row.text(3),
        .cacheEpoch = row.text(4),
        .hasMoreOlder = row.integer(5) != 0,
        .hasForwardGap = row.integer(6) != 0,
    };
}

void StoredConversation::setSyncState(const ChatSyncState& state) {
    _execute(sql::kWriteState, state.oldestMid, state.newestMid, state.serverLastMid, state.revision, state.cacheEpoch,
             state.hasMoreOlder, state.hasForwardGap, _nowMs);
}

void StoredConversation::_removeLocalRowsNotOwnUnsent() {
    const QString ownUid = QString::fromUtf8(_ownerUid);
    for (const Row& row : _rows(sql::kLocalRows)) {
        // A damaged row may be the only record of a typed text: it stays, as it would with the rest of them.
        if (row.mid.isEmpty() && row.payload.isObject() &&
            !isOwnUnsentMessage(KivMessage::fromJson(row.payload), ownUid)) {
            _execute(sql::kDeleteByKey, row.key);
        }
    }
}

// Reads everything into memory before returning, because callers delete or update rows of the same
// table while they loop.
std::vector<StoredConversation::Row> StoredConversation::_rows(std::string_view sql) {
    std::vector<Row> rows;
    for (sqlite::Query row = _query(sql); row.next();) {
        rows.push_back(
            {.key = row.text(0), .mid = row.text(1), .localId = row.text(2), .payload = decodePayload(row.utf8(3))});
    }
    return rows;
}

QList<KivMessage> StoredConversation::_decodeRows(sqlite::Query newestFirst) {
    QList<KivMessage> messages;
    while (newestFirst.next()) {
        if (const Json payload = decodePayload(newestFirst.utf8(0)); payload.isObject()) {
            // The rows come newest first; prepending returns them oldest first. Damaged rows are
            // left out but stay stored.
            messages.prepend(KivMessage::fromJson(payload));
        }
    }
    return messages;
}

qint64 StoredConversation::_positionOf(const KivMessage& message) {
    sqlite::Query row = _query(sql::kSortValueOf, messageKey(message));
    // The stored value comes first, because a computed one depends on the batch index: a message
    // stored by its time at index 7 would come out 7 lower here.
    return row.next() ? row.integer(0) : messageSortValue(message, 0, _now);
}

std::optional<MessageTombstone> StoredConversation::_newestTombstone(const KivMessage& message) {
    std::optional<MessageTombstone> newest;
    std::optional<std::pair<qint64, qint64>> newestStamp;
    for (const QString& id : messageIdentityValues(midOf(message), message.localId(), message.raw())) {
        sqlite::Query row = _query(sql::kTombstoneOf, id);
        if (!row.next()) {
            continue;
        }
        // Within one millisecond the row id tells which was written last.
        const std::pair stamp(row.integer(2), row.integer(3));
        // An empty newestStamp compares less than any stamp, so the first known operation is
        // taken. Unknown names are skipped.
        if (const auto operation = operationNamed(row.text(0)); operation && stamp > newestStamp) {
            newest = {.operation = *operation, .content = row.text(1)};
            newestStamp = stamp;
        }
    }
    return newest;
}

StoredConversation::Written StoredConversation::_writeRows(const QList<KivMessage>& messages) {
    // Spares a conversation without tombstones the lookup of each id of each message.
    const bool hasTombstones = _query(sql::kAnyTombstone).next();
    Written written;
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const auto tombstone = hasTombstones ? _newestTombstone(messages[index]) : std::nullopt;
        const std::optional<KivMessage> message =
            tombstone ? withTombstone(messages[index], *tombstone) : messages[index];
        if (!message) {
            continue;
        }
        const QString key = messageKey(*message);
        // The index counts skipped messages too, so the others keep their order. Of two messages
        // with the same key the later one remains.
        _execute(sql::kWriteMessage, key, midOf(*message), message->localId(), messageSortValue(*message, index, _now),
                 message->isLocal(), message->toStoredJson().toUtf8(), _nowMs);
        if (message->isLocal()) {
            written.insert(key);
        }
    }
    return written;
}

void StoredConversation::_dropStaleLocalRows(const Written& written, BatchKind kind) {
    for (const Row& row : _rows(sql::kLocalRows)) {
        const bool awaitsRetry = kind == BatchKind::receivedOnly && boolValue(row.payload["failed"]);
        // A send that looked failed may have arrived after all. Whichever batch brought the server's copy, or the
        // row again, the copy takes the row's place.
        if ((!awaitsRetry && !written.contains(row.key)) || _hasServerCopy(row)) {
            _execute(sql::kDeleteByKey, row.key);
        }
    }
}

bool StoredConversation::_hasServerCopy(const Row& localRow) {
    // A local row that has a server id would find itself as the copy and be deleted, hence the
    // first check.
    return localRow.mid.isEmpty() && _query(sql::kHasServerCopy, localRow.localId).next();
}

void StoredConversation::_applyToRow(const Row& row, const MessageTombstone& tombstone) {
    if (tombstone.operation == MessageOperation::remove) {
        _execute(sql::kDeleteByKey, row.key);
        return;
    }
    const std::optional<Json> payload = rewrittenPayload(row.payload, tombstone);
    if (!payload) {
        return;
    }
    try {
        _execute(sql::kRewritePayload, row.key, payload->toUtf8(), _nowMs);
    } catch (const DatabaseException&) {
        // One bad row must not cost the tombstones, which mend it when it is next stored.
        if (!_database.isInTransaction()) {
            throw;
        }
    }
}

void StoredConversation::_touch() {
    try {
        _execute(sql::kTouch, _nowMs);
    } catch (const DatabaseException&) {
        // A read is its own statement, done before this one: a full disk must not keep the stored history from the
        // user for want of the time it was read.
    }
}

void StoredConversation::_writeStateFromMessages() {
    const auto midAt = [this](std::string_view end) {
        sqlite::Query row = _query(end);
        return row.next() ? row.text(0) : QString();
    };
    // Changes only the id range and access time of an existing state row. Without any numbered
    // message both ids become empty.
    _execute(sql::kWriteMidRange, midAt(sql::kOldestMid), midAt(sql::kNewestMid), _nowMs);
}

} // namespace quorvia::message_store
