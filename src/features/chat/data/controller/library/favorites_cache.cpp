/*
 * Keeps a per-account list of favorites as JSON strings in the preferences, next to the ones on
 * the server. Collecting asks the server first and then writes the result to the list, whether or
 * not the server agreed; only after that does a refusal reach the caller. Loading reads the same
 * key and decodes what it can.
 */
#include "features/chat/data/controller/library/favorites_cache.h"

#include "base/stable_sort.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/cache/cache_timing.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr qsizetype kMaxEntries = 200;

// An entry that does not parse to a JSON object is skipped, so one damaged entry does not cost the
// rest. The stable sort keeps the stored order among favorites created at the same instant.
QList<KivFavorite> decode(const QStringList& entries) {
    QList<KivFavorite> favorites;
    for (const QString& entry : entries) {
        if (const std::optional<Json> map = Json::parse(entry); map && map->isObject()) {
            favorites.append(KivFavorite::fromJson(*map));
        }
    }
    stableSort(favorites, std::greater(), [](const KivFavorite& favorite) { return favorite.createdAt.instant; });
    return favorites;
}

// Remote ids count only when the new one is not empty; otherwise all favorites without an id would
// pass for the same. The message key decides in the remaining cases.
bool isSameFavorite(const KivFavorite& added, const KivFavorite& cached) {
    return (!added.remoteId.isEmpty() && added.remoteId == cached.remoteId) || added.messageKey == cached.messageKey;
}

Task<> upsert(std::shared_ptr<SessionStore> store, QString key, KivFavorite favorite) {
    // An open store reads and changes without a wait, so no other write can come between the two.
    co_await store->opened();
    // The new favorite goes in first and its older duplicate is left out, so collecting a message
    // again replaces its entry. With 200 other favorites cached, the new one and the 199 newest
    // are written and the oldest falls out.
    QStringList entries{favorite.toStoredJson().encode()};
    for (const KivFavorite& cached : decode(co_await store->readStringList(key))) {
        if (entries.size() < kMaxEntries && !isSameFavorite(favorite, cached)) {
            entries.append(cached.toStoredJson().encode());
        }
    }
    co_await store->writeStringList(key, entries);
}

Task<> addFavorite(std::shared_ptr<ChatRepository> repository, QString key, KivChat chat, KivMessage message) {
    KivFavorite favorite = KivFavorite::fromMessage(message, chat);
    std::exception_ptr failure;
    try {
        const QString id =
            co_await repository->favorites().addFavorite(chat, message, sourceChatlinkidForMessages({message}, chat));
        if (!id.isEmpty()) {
            favorite = favorite.copyWith(false, {.id = id, .remoteId = id});
        }
    } catch (const std::exception&) {
        // Held until the local write is done, because a catch block cannot contain `co_await`.
        failure = std::current_exception();
        favorite = favorite.copyWith(true);
    }
    LocalWriteAlarm& alarm = repository->localWriteAlarm();
    try {
        co_await upsert(repository->apiClient()->store(), key, favorite);
        alarm.succeeded(LocalWriteAlarm::kPreferences);
    } catch (const UnwritableDataFolderException& unwritten) {
        // A favorite the server took is collected all the same. The preferences keep the list meanwhile, and their
        // next write that works takes it to the disk.
        logCacheFailure(u"local_cache_write_failed"_s, unwritten, Json::object({{"cacheKind", "favorites"}}));
        alarm.failed(LocalWriteAlarm::kPreferences, unwritten);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

Task<QList<KivFavorite>> FavoritesCache::load() {
    const QStringList entries = co_await _context.repository()->apiClient()->store()->readStringList(_key());
    _context.notify();
    co_return decode(entries);
}

// Needs an open chat, and throws before any request when there is none.
Task<> FavoritesCache::collect(KivMessage message) {
    if (!_open.chat()) {
        throw ApiException(u"会话为空"_s);
    }
    KivOperationLog::beginAction(u"message.favorite"_s, u"message"_s,
                                 {.targetId = message.mid().value_or(message.localId())});
    // Declared before the wait, so listeners are told when the server refuses as well.
    const Finally announce(this, [this] { _context.notify(); });
    co_await addFavorite(_context.repository(), _key(), *_open.chat(), message);
}

QString FavoritesCache::_key() const {
    return u"kiv.chat.favorites."_s + cacheOwner(_context.userId());
}

} // namespace quorvia
