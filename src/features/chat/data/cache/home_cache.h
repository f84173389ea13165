#pragma once

#include "features/chat/data/cache/home_snapshot.h"
#include "features/chat/data/cache/local_caches.h"

#include <memory>

namespace quorvia {

/// Keeps each user's home snapshot in the preferences. One that is damaged or too large reads as none.
class HomeCache : public std::enable_shared_from_this<HomeCache> {
public:
    explicit HomeCache(LocalCaches caches) : _caches(std::move(caches)) {}

    /// Cheap to call often: the text is made when the write's turn comes, and only for the newest call.
    Task<> cacheHomeDataWithMetadata(const ChatBundle& bundle, const QString& userId, bool directoryLoaded,
                                     const ChatListMetadata& metadata = {});

    Task<std::optional<ChatHomeSnapshot>> cachedHomeSnapshot(QString userId);
    /// The preview if one is stored, else the snapshot.
    Task<std::optional<ChatHomeSnapshot>> cachedHomePreview(QString userId);
    Task<std::optional<ChatBundle>> cachedHomeData(QString userId);

private:
    [[nodiscard]] QString _keyFor(const QString& userId) const;
    Task<std::optional<ChatHomeSnapshot>> _measuredRead(QString cacheKind, QStringList keys);
    Task<std::optional<ChatHomeSnapshot>> _readFirst(QStringList keys);

    LocalCaches _caches;
};

} // namespace quorvia
