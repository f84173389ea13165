#pragma once

#include "features/chat/data/cache/local_caches.h"
#include "features/chat/data/store/chat_message_store.h"
#include "features/chat/domain/chat_models.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace quorvia {

/// What a newest page that does not reach back to the stored rows leaves: those older than `anchor` no longer join
/// on, unless the stored state names a last server message among `mids`, those of the page.
struct StrandedRows {
    KivMessage anchor;
    QSet<QString> mids;
};

/// The one door to the locally kept messages. Without a message store, it keeps the last 200 of a conversation in
/// the preferences, as older versions did; with one, it moves such a list into the store at its first reading.
///
/// The calls for one conversation take effect in the order they were made: no batch brings cleared rows back, and no
/// clear takes a later tombstone or sync state with it. A failed write is logged, so nobody needs to wait for it.
class MessageCache : public std::enable_shared_from_this<MessageCache> {
public:
    MessageCache(LocalCaches caches, std::shared_ptr<SqliteChatMessageStore> store);

    /// Leaves out what is still being sent. A waiting complete batch gives way to a newer one, never across a removal.
    Task<> cacheMessages(const KivChat& chat, const QList<KivMessage>& messages, const QString& userId,
                         BatchKind kind = BatchKind::complete);

    /// Pages come oldest first.
    Task<QList<KivMessage>> cachedMessages(KivChat chat, QString userId);
    Task<QList<KivMessage>> cachedOlderMessages(KivChat chat, KivMessage anchor, QString userId);

    /// The conversations of the user whose stored rows hold own messages that the server has yet to confirm, each
    /// by `storeKeyOf`. None without a message store, where each conversation's list has to be read.
    Task<std::optional<QSet<QString>>> chatsWithUnsentMessages(QString userId);
    /// What names the conversation among the user's in the store.
    [[nodiscard]] static QString storeKeyOf(const KivChat& chat);

    Task<ChatSyncState> cachedSyncState(const KivChat& chat, const QString& userId);
    /// With `stranded`, the stored rows older than its anchor go first unless the stored state already joins them on
    /// to its newest page. A state that failed to drop them is not written, so the next newest page tries again.
    /// `operations` are the writes of the tombstones that the state's revision counts as stored: if one of them
    /// failed, the stored revision stays as it was, so that the next visit asks the server for them again.
    Task<> cacheSyncState(const KivChat& chat, const ChatSyncState& state, const QString& userId,
                          std::optional<StrandedRows> stranded = std::nullopt, std::vector<Task<>> operations = {});

    /// Deletes, recalls or edits the messages, now and whenever they are stored again.
    Task<> deleteCachedMessages(const KivChat& chat, const QStringList& ids, const QString& userId,
                                const MessageTombstone& tombstone = {});
    /// These three run after the conversation's queued writes, which would bring the rows back.
    Task<> deleteCachedMessagesByLocalIds(const KivChat& chat, const QStringList& localIds, const QString& userId);
    Task<> clearCachedMessages(const KivChat& chat, const QString& userId, ClearKind kind = ClearKind::everything);

private:
    /// Where one user's copy of one conversation is kept.
    struct Place {
        ChatCacheScope scope;
        QString listKey;
        QString writeKey;
    };

    [[nodiscard]] Place _placeOf(const KivChat& chat, const QString& userId) const;
    Task<> _write(Place place, QList<KivMessage> messages, BatchKind kind);
    Task<> _removeLocal(Place place, QStringList localIds);
    Task<> _clear(Place place, ClearKind kind);
    Task<QList<KivMessage>> _readNewest(Place place);
    Task<QList<KivMessage>> _readOlder(Place place, KivMessage anchor);
    Task<ChatSyncState> _readSyncState(Place place);
    Task<QList<KivMessage>> _legacyCachedMessages(QString listKey);

    LocalCaches _caches;
    std::shared_ptr<SqliteChatMessageStore> _store;
};

} // namespace quorvia
