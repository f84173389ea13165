/*
 * Keeps messages either in the SQLite store or, without one, as a JSON list in the preferences.
 * `_placeOf` derives the store scope, the list key and the queue key of a conversation, and
 * changes are queued under that last key. Reads of messages and sync states first wait for the
 * same lane to drain, so they see the changes queued before them. The first read may also write,
 * when it moves an old list into the store.
 */
#include "features/chat/data/cache/message_cache.h"

#include "base/async.h"
#include "features/chat/data/api/request_fields.h"
#include "features/chat/data/cache/cache_timing.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr qsizetype kMaxListedMessages = 200;

// `last` must not be asked for more than the list holds, hence the smaller of the two.
QList<KivMessage> lastOf(const QList<KivMessage>& messages, qsizetype count) {
    return messages.last(std::min(count, messages.size()));
}

QString keySafe(QString text) {
    return text.replace(u'/', u'_');
}

std::optional<qsizetype> countMessages(const QList<KivMessage>& messages) {
    return messages.size();
}

// A message with a `mid` is kept even if it is still marked as sending, and so is one without a
// `mid` that is no longer being sent.
bool isKept(const KivMessage& message) {
    return !message.sending() || message.mid();
}

/// Whether the store took every one of the writes, which were queued before the caller's and so have ended.
Task<bool> allTaken(std::vector<Task<>> writes) {
    try {
        co_await whenAll(std::move(writes));
        co_return true;
    } catch (const std::exception&) {
        // One failure is enough. The queue has already logged it, and the caller needs only to
        // know that a tombstone may be lacking.
        co_return false;
    }
}

/// A state written after a newest page tells the next visit that the stored rows join on to that page, so the rows
/// that do not are dropped first. When that fails, the state stays as it was, and the next newest page drops them.
/// Its revision tells the server which operations the stored rows have had, so it moves on only with their
/// tombstones. The state before is read here, in turn with the writes, and not when the page came.
Task<> writeSyncState(std::shared_ptr<SqliteChatMessageStore> store, ChatCacheScope scope, ChatSyncState state,
                      std::optional<StrandedRows> stranded, std::vector<Task<>> operations) {
    // The tasks must have been queued before this write. One queued later in the same lane could
    // not start until this one ended, and both would wait forever.
    const bool operationsTaken = co_await allTaken(std::move(operations));
    // The stored state is read only when a branch below needs it; otherwise an empty one stands in
    // and goes unused.
    const ChatSyncState before = stranded || !operationsTaken ? co_await store->readSyncState(scope) : ChatSyncState();
    // If the stored last message is "m40" and the page holds m35 to m60, the rows join on and
    // stay. With a page of m50 to m80 there may be a gap, so the rows before the anchor go.
    if (stranded && !stranded->mids.contains(before.serverLastMid)) {
        co_await store->deleteMessagesBefore(scope, stranded->anchor);
    }
    if (!operationsTaken) {
        // With 9 stored, 12 arriving and one tombstone lost, 9 is written along with the rest of
        // the new state.
        state.revision = before.revision;
    }
    co_await store->writeSyncState(std::move(scope), std::move(state));
}

} // namespace

MessageCache::MessageCache(LocalCaches caches, std::shared_ptr<SqliteChatMessageStore> store)
    : _caches(std::move(caches)), _store(std::move(store)) {}

Task<> MessageCache::cacheMessages(const KivChat& chat, const QList<KivMessage>& messages, const QString& userId,
                                   BatchKind kind) {
    const Place place = _placeOf(chat, userId);
    // Holds for an empty batch too. Without a store such a batch goes on, because there `_write`
    // replaces the whole list.
    if (_store && std::ranges::none_of(messages, isKept)) {
        // The database would take no row, and a write that it took would tell the alarm that it takes writes again.
        return _caches.writes->drained(place.writeKey);
    }
    const auto write = [self = shared_from_this(), place, messages, kind] {
        return self->_write(place, messages, kind);
    };
    // A batch of another kind is never replaced, and it also keeps later complete batches from
    // slipping in ahead of it.
    return kind == BatchKind::complete ? _caches.writes->addLatest(place.writeKey, write)
                                       : _caches.writes->add(place.writeKey, write);
}

Task<QList<KivMessage>> MessageCache::cachedMessages(KivChat chat, QString userId) {
    // The wait for queued writes happens inside the read, so it counts towards the measured time.
    const auto read = [&] { return _readNewest(_placeOf(chat, userId)); };
    co_return co_await measureCacheRead(&_caches.clock, u"message_history"_s, read, countMessages);
}

Task<QList<KivMessage>> MessageCache::cachedOlderMessages(KivChat chat, KivMessage anchor, QString userId) {
    const auto read = [&] {
        // Without a store `cachedMessages` already returns the whole list, so there is nothing
        // older to give.
        return _store ? _readOlder(_placeOf(chat, userId), anchor) : Task<QList<KivMessage>>::ready();
    };
    co_return co_await measureCacheRead(&_caches.clock, u"older_message_history"_s, read, countMessages);
}

Task<std::optional<QSet<QString>>> MessageCache::chatsWithUnsentMessages(QString userId) {
    if (!_store) {
        co_return std::nullopt;
    }
    // Covers many conversations and waits for none of their lanes, so a write that is still queued
    // may not show in the answer.
    const auto read = [&] { return _store->chatsWithUnsentMessages(_caches.tenantKey, cacheOwner(userId)); };
    const auto countChats = [](const QStringList& chatKeys) { return std::optional(chatKeys.size()); };
    const QStringList chatKeys = co_await measureCacheRead(&_caches.clock, u"unsent_chats"_s, read, countChats);
    co_return QSet<QString>(chatKeys.begin(), chatKeys.end());
}

QString MessageCache::storeKeyOf(const KivChat& chat) {
    // The order of these ids decides the key. Changing it would leave rows already stored under
    // another key out of reach.
    return keySafe(firstText({chatlinkidOf(chat), chat.chatlinkid(), chat.groupid(), chat.peerUid(), chat.id()}));
}

Task<ChatSyncState> MessageCache::cachedSyncState(const KivChat& chat, const QString& userId) {
    return _store ? _readSyncState(_placeOf(chat, userId)) : Task<ChatSyncState>::ready();
}

Task<> MessageCache::cacheSyncState(const KivChat& chat, const ChatSyncState& state, const QString& userId,
                                    std::optional<StrandedRows> stranded, std::vector<Task<>> operations) {
    if (!_store) {
        return Task<>::ready();
    }
    const Place place = _placeOf(chat, userId);
    // Uses `add`, so a batch queued after this state cannot take the place of one queued before
    // it: page A, state, page B run in just that order.
    return _caches.writes->add(place.writeKey, [store = _store, place, state, stranded = std::move(stranded),
                                                operations = std::move(operations)] {
        return writeSyncState(store, place.scope, state, stranded, operations);
    });
}

Task<> MessageCache::deleteCachedMessages(const KivChat& chat, const QStringList& ids, const QString& userId,
                                          const MessageTombstone& tombstone) {
    if (!_store) {
        return Task<>::ready();
    }
    const Place place = _placeOf(chat, userId);
    return _caches.writes->add(place.writeKey, [store = _store, place, ids, tombstone] {
        return store->deleteMessages(place.scope, ids, tombstone);
    });
}

Task<> MessageCache::deleteCachedMessagesByLocalIds(const KivChat& chat, const QStringList& localIds,
                                                    const QString& userId) {
    // With no ids left there is nothing to queue. Unlike the tombstones above, this removal also
    // works without a store.
    const QStringList ids = distinctIds(localIds);
    if (ids.isEmpty()) {
        return Task<>::ready();
    }
    const Place place = _placeOf(chat, userId);
    return _caches.writes->add(place.writeKey,
                               [self = shared_from_this(), place, ids] { return self->_removeLocal(place, ids); });
}

Task<> MessageCache::clearCachedMessages(const KivChat& chat, const QString& userId, ClearKind kind) {
    const Place place = _placeOf(chat, userId);
    return _caches.writes->add(place.writeKey,
                               [self = shared_from_this(), place, kind] { return self->_clear(place, kind); });
}

MessageCache::Place MessageCache::_placeOf(const KivChat& chat, const QString& userId) const {
    const ChatCacheScope scope{
        .tenantKey = _caches.tenantKey, .ownerUid = cacheOwner(userId), .chatKey = storeKeyOf(chat)};
    const QString listKey = u"kiv.chat.messages.%1.%2"_s.arg(scope.ownerUid, keySafe(chat.chatlinkid()));
    // The queue reads the "sqlite:" prefix to choose the log label and the file that the alarm
    // follows, so the two must change together. Without a store, the list key also serves as the
    // queue key.
    return {scope, listKey,
            _store ? u"sqlite:%1:%2:%3"_s.arg(scope.tenantKey, scope.ownerUid, scope.chatKey) : listKey};
}

Task<> MessageCache::_write(Place place, QList<KivMessage> messages, BatchKind kind) {
    // Filtered for both kinds of storage, since a batch may mix kept messages with some that are
    // still being sent.
    messages.removeIf([](const KivMessage& message) { return !isKept(message); });
    if (_store) {
        return _store->upsertMessages(place.scope, messages, kind);
    }
    // The end of the batch is its newest part: of 250 messages, the first 50 are left out.
    const Json list = Json::arrayOf(lastOf(messages, kMaxListedMessages), &KivMessage::toStoredJson);
    return _caches.preferences->writeString(place.listKey, list.encode());
}

Task<> MessageCache::_removeLocal(Place place, QStringList localIds) {
    if (_store) {
        co_return co_await _store->deleteMessagesByLocalIds(place.scope, localIds);
    }
    // Reading, changing and writing the list happens within one queued write, so no other queued
    // change comes in between. It calls `_write` directly, because waiting here for a new write in
    // the same lane would never end.
    QList<KivMessage> messages = co_await _legacyCachedMessages(place.listKey);
    messages.removeIf([&localIds](const KivMessage& message) { return localIds.contains(message.localId()); });
    co_await _write(place, messages, BatchKind::complete);
}

Task<> MessageCache::_clear(Place place, ClearKind kind) {
    // The list is removed below even when there is a store. If it stayed, the next read would find
    // the store empty and bring the cleared messages back from the list.
    if (_store) {
        co_await _store->clearConversation(place.scope, kind);
    }
    // With a store, the list is one that an older version left, which the first reading moves into the store.
    QList<KivMessage> unsent;
    // Only here must the list itself be sifted for the user's own unsent messages; a store is
    // given the kind and does its own clearing.
    if (kind == ClearKind::received && !_store) {
        unsent = co_await _legacyCachedMessages(place.listKey);
        unsent.removeIf(
            [&place](const KivMessage& message) { return !isOwnUnsentMessage(message, place.scope.ownerUid); });
    }
    if (unsent.isEmpty()) {
        co_await _caches.preferences->remove(place.listKey);
    } else {
        co_await _caches.preferences->writeString(place.listKey,
                                                  Json::arrayOf(unsent, &KivMessage::toStoredJson).encode());
    }
}

Task<QList<KivMessage>> MessageCache::_readNewest(Place place) {
    // Must not run inside a write of the same lane, which would then wait for itself.
    co_await _caches.writes->drained(place.writeKey);
    if (!_store) {
        co_return co_await _legacyCachedMessages(place.listKey);
    }
    // The old list is looked at only while the store has no rows for the conversation.
    if (const QList<KivMessage> stored = co_await _store->loadRecent(place.scope); !stored.isEmpty()) {
        co_return stored;
    }
    const QList<KivMessage> listed = co_await _legacyCachedMessages(place.listKey);
    if (!listed.isEmpty()) {
        // Stored first and removed after: if the store fails, the exception leaves the list in
        // place for the next read to try again.
        co_await _store->upsertMessages(place.scope, listed);
        co_await _caches.preferences->remove(place.listKey);
    }
    // An old list may hold 200 messages. The caller gets one page, and the others can now be read
    // from the store as older messages.
    co_return lastOf(listed, SqliteChatMessageStore::kPageSize);
}

// Needs a store, which the caller checks; the same goes for `_readSyncState`.
Task<QList<KivMessage>> MessageCache::_readOlder(Place place, KivMessage anchor) {
    co_await _caches.writes->drained(place.writeKey);
    co_return co_await _store->loadOlder(place.scope, anchor);
}

Task<ChatSyncState> MessageCache::_readSyncState(Place place) {
    // A state may still be waiting in the lane, and reading past it would return the one before.
    co_await _caches.writes->drained(place.writeKey);
    co_return co_await _store->readSyncState(place.scope);
}

Task<QList<KivMessage>> MessageCache::_legacyCachedMessages(QString listKey) {
    try {
        // A key that is not there reads as empty text, which yields no messages.
        const Json list = Json::parse((co_await _caches.preferences->readString(listKey)).value_or(QString()));
        QList<KivMessage> messages = recordsFrom(list, [](const Json& map) { return KivMessage::fromJson(map); });
        messages.removeIf([](const KivMessage& message) { return message.chatlinkid().isEmpty(); });
        co_return messages;
    } catch (const std::exception&) {
        // A list that cannot be read counts as empty, so that showing, removing or clearing
        // messages goes on instead of failing.
        co_return {};
    }
}

} // namespace quorvia
