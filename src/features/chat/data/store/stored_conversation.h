#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "features/chat/data/store/database.h"
#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/message/message.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

namespace quorvia::message_store {

/// One conversation's rows, for the length of one operation on the store's thread.
class StoredConversation {
public:
    /// Everything written is stamped with `now`.
    StoredConversation(sqlite::Database& database, const ChatCacheScope& scope, Instant now);

    void upsert(const QList<KivMessage>& messages, BatchKind kind);
    [[nodiscard]] QList<KivMessage> newestPage(int pageSize);
    [[nodiscard]] QList<KivMessage> pageBefore(const KivMessage& anchor, int pageSize);

    void bury(const QStringList& ids, const MessageTombstone& tombstone);
    void removeByLocalIds(const QStringList& localIds);
    void removeReceivedBefore(const KivMessage& anchor);
    void clear(ClearKind kind);

    [[nodiscard]] ChatSyncState syncState();
    void setSyncState(const ChatSyncState& state);

private:
    struct Row {
        QString key;
        QString mid;
        QString localId;
        /// Null when damaged.
        Json payload;
    };

    /// The keys of the local rows that a batch has written.
    using Written = QSet<QString>;

    template <class... Values>
    [[nodiscard]] sqlite::Query _query(std::string_view sql, const Values&... values) {
        return _database.query(sql, _tenantKey, _ownerUid, _chatKey, values...);
    }
    template <class... Values>
    void _execute(std::string_view sql, const Values&... values) {
        _query(sql, values...).run();
    }

    [[nodiscard]] std::vector<Row> _rows(std::string_view sql);
    [[nodiscard]] QList<KivMessage> _decodeRows(sqlite::Query newestFirst);
    [[nodiscard]] qint64 _positionOf(const KivMessage& message);
    [[nodiscard]] std::optional<MessageTombstone> _newestTombstone(const KivMessage& message);

    Written _writeRows(const QList<KivMessage>& messages);
    void _dropStaleLocalRows(const Written& written, BatchKind kind);
    [[nodiscard]] bool _hasServerCopy(const Row& localRow);
    void _applyToRow(const Row& row, const MessageTombstone& tombstone);
    void _writeStateFromMessages();
    /// Of the local rows without a server id, removes those that are no own message of the owner, such as tips.
    void _removeLocalRowsNotOwnUnsent();
    /// Marks the conversation as read now, where the disk lets it.
    void _touch();

    sqlite::Database& _database;
    QByteArray _tenantKey;
    QByteArray _ownerUid;
    QByteArray _chatKey;
    Instant _now;
    qint64 _nowMs;
};

} // namespace quorvia::message_store
