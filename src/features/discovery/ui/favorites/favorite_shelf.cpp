/*
 * Holds the favorites in memory and mirrors them in a cache entry of their own for each enterprise
 * and user. Restoring, synchronizing and removing replace the list through _adopt, which filters
 * out what was removed during this shelf's life; the latter two then write the cache. The cache
 * key is fixed at construction.
 */
#include "features/discovery/ui/favorites/favorite_shelf.h"

#include "base/json.h"
#include "base/text.h"
#include "core/storage/session_store.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/chat/data/api/favorite_api.h"
#include "features/chat/data/cache/local_caches.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/store/tenant_key.h"
#include "features/discovery/ui/favorites/favorite_rules.h"

#include <QPointer>
#include <QStringList>

#include <utility>

namespace quorvia {
namespace {

QString cacheKeyOf(const KivAppState& appState) {
    const EnterpriseInfo enterprise = appState.enterprise().value_or(EnterpriseInfo());
    return u"kiv.chat.favorites.page."_s + buildChatCacheTenantKey(enterprise.apiUrl, enterprise.enterpriseId) + u'.' +
           cacheOwner(appState.session().value_or(AuthSession()).userId);
}

SessionApi sessionApiOf(const KivAppState& appState) {
    return {.client = appState.repository().apiClient(),
            .isSuperseded = [state = QPointer(&appState), owner = cacheKeyOf(appState)] {
                return !state || cacheKeyOf(*state) != owner;
            }};
}

} // namespace

FavoriteShelf::FavoriteShelf(const KivAppState& appState)
    : _preferences(appState.repository().store()),
      _repository(std::make_shared<ChatRepository>(sessionApiOf(appState), nullptr, u"legacy"_s)),
      _cacheKey(cacheKeyOf(appState)) {}

Task<> FavoriteShelf::restore() {
    const QStringList texts = co_await _preferences->readStringList(_cacheKey);
    QList<KivFavorite> cached;
    for (const QString& text : texts) {
        if (const std::optional<Json> stored = Json::parse(text); stored && stored->isObject()) {
            cached.append(KivFavorite::fromJson(*stored));
        }
    }
    sortNewestFirst(cached);
    _adopt(std::move(cached));
}

Task<> FavoriteShelf::synchronize() {
    const QList<KivFavorite> page = co_await _repository->favorites().favorites();
    // _entries is read after the server has answered, so a removal made meanwhile counts. If the
    // request throws, neither list nor cache is touched.
    _adopt(mergeFavorites(page, _entries));
    co_await _store();
}

Task<> FavoriteShelf::remove(KivFavorite favorite) {
    // An entry without a remote id that is not local only goes by its own id on the server: id 9
    // is deleted as 9. A local one without a remote id sends no request.
    const QString serverId = favorite.remoteId.isEmpty() && !favorite.localOnly ? favorite.id : favorite.remoteId;
    if (!serverId.isEmpty()) {
        co_await _repository->favorites().deleteFavorite(serverId);
    }
    // Reached once the server has agreed, since a refusal throws above. The key stays for the
    // shelf's life, so a server page fetched earlier cannot bring the entry back.
    _removed.insert(favoriteMergeKey(favorite));
    _entries.removeIf([&favorite](const KivFavorite& entry) { return entry.id == favorite.id; });
    _adopt(_entries);
    co_await _store();
}

void FavoriteShelf::_adopt(QList<KivFavorite> entries) {
    entries.removeIf([this](const KivFavorite& entry) { return _removed.contains(favoriteMergeKey(entry)); });
    _entries = std::move(entries);
}

Task<> FavoriteShelf::_store() {
    QStringList texts;
    for (const KivFavorite& entry : std::as_const(_entries)) {
        texts.append(entry.toStoredJson().encode());
    }
    return _preferences->writeStringList(_cacheKey, texts);
}

} // namespace quorvia
