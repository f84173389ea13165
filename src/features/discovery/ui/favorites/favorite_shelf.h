#pragma once

#include "base/task.h"
#include "features/chat/domain/message/favorite.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace quorvia {

class ChatRepository;
class KivAppState;
class SessionStore;

/// The favorites screen's list and its cache, for the user who is signed in when it is made. The cache is apart from
/// the chat controller's. Must be owned by a `std::shared_ptr`, so that a removal is stored after the screen is gone.
class FavoriteShelf : public std::enable_shared_from_this<FavoriteShelf> {
public:
    explicit FavoriteShelf(const KivAppState& appState);

    /// The newest first.
    [[nodiscard]] const QList<KivFavorite>& entries() const { return _entries; }

    /// Takes the entries from the cache, skipping what cannot be read.
    Task<> restore();
    /// Merges the server's list in and stores the result.
    Task<> synchronize();
    /// Nothing changes when the server refuses.
    Task<> remove(KivFavorite favorite);

private:
    void _adopt(QList<KivFavorite> entries);
    Task<> _store();

    std::shared_ptr<SessionStore> _preferences;
    std::shared_ptr<ChatRepository> _repository;
    QString _cacheKey;
    QList<KivFavorite> _entries;
    /// Merge keys. A load that began before a removal still lists the entry.
    QSet<QString> _removed;
};

} // namespace quorvia
