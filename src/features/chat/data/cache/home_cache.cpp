/*
 * Builds one preferences key per tenant and user, and stores the encoded snapshot under it. Writes
 * pass through the shared queue, but reads go straight to the preferences, so a read may still
 * find the text from before a waiting write. The public reads all end in `_readFirst`, which tries
 * a list of keys in order.
 */
#include "features/chat/data/cache/home_cache.h"

#include "features/chat/data/cache/cache_timing.h"

namespace quorvia {

Task<> HomeCache::cacheHomeDataWithMetadata(const ChatBundle& bundle, const QString& userId, bool directoryLoaded,
                                            const ChatListMetadata& metadata) {
    // Holding the caller's whole list would make its next change copy it.
    const QList<KivChat> top(bundle.chats.begin(),
                             bundle.chats.begin() + std::min(bundle.chats.size(), ChatHomeSnapshot::kMaxChats));
    // The time is that of the call, not of the write, which may come much later.
    const ChatHomeSnapshot snapshot{
        metadata, {top, bundle.contacts, bundle.groups}, _caches.clock.nowMs(), directoryLoaded};
    const QString key = _keyFor(userId);
    // The task owns copies of all it uses, so it does not need this object to live on.
    return _caches.writes->addLatest(key, [preferences = _caches.preferences, key, snapshot, userId] {
        return preferences->writeString(key, snapshot.encode(userId));
    });
}

Task<std::optional<ChatHomeSnapshot>> HomeCache::cachedHomeSnapshot(QString userId) {
    return _measuredRead(u"home_snapshot"_s, {_keyFor(userId)});
}

Task<std::optional<ChatHomeSnapshot>> HomeCache::cachedHomePreview(QString userId) {
    return _measuredRead(u"home_preview"_s, {_keyFor(userId) + u".preview.v1"_s, _keyFor(userId)});
}

Task<std::optional<ChatBundle>> HomeCache::cachedHomeData(QString userId) {
    const std::optional<ChatHomeSnapshot> snapshot = co_await cachedHomeSnapshot(userId);
    co_return snapshot ? std::optional(snapshot->bundle) : std::nullopt;
}

QString HomeCache::_keyFor(const QString& userId) const {
    return u"kiv.chat.home.cache.%1.%2"_s.arg(_caches.tenantKey, cacheOwner(userId));
}

Task<std::optional<ChatHomeSnapshot>> HomeCache::_measuredRead(QString cacheKind, QStringList keys) {
    const auto countChats = [](const std::optional<ChatHomeSnapshot>& snapshot) {
        // No count means that nothing was found, which the log can tell from a stored snapshot
        // with 0 conversations.
        return snapshot ? std::optional(snapshot->bundle.chats.size()) : std::nullopt;
    };
    // The read refers to `keys`, which stays in this coroutine's frame until the awaited read has
    // ended.
    co_return co_await measureCacheRead(&_caches.clock, cacheKind, [&] { return _readFirst(keys); }, countChats);
}

Task<std::optional<ChatHomeSnapshot>> HomeCache::_readFirst(QStringList keys) {
    for (const QString& key : keys) {
        const QString text = (co_await _caches.preferences->readString(key)).value_or(QString());
        if (text.isEmpty()) {
            continue;
        }
        // Text over the limit is not even parsed. Like text that does not parse, it is removed,
        // and the next key gets its turn.
        const std::optional<Json> stored = ChatHomeSnapshot::fitsSizeLimit(text) ? Json::parse(text) : std::nullopt;
        if (!stored) {
            // Not waited for, as the answer does not depend on it; a failed removal is tried again
            // at the next read.
            _caches.preferences->remove(key).ignoreFailure();
        } else if (stored->isObject()) {
            co_return ChatHomeSnapshot::fromJson(*stored);
        }
    }
    co_return std::nullopt;
}

} // namespace quorvia
