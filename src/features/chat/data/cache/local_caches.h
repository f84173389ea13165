#pragma once

#include "base/text.h"
#include "core/storage/session_store.h"
#include "features/chat/data/cache/cache_write_queue.h"

#include <memory>

namespace quorvia {

/// What the caches of one session share.
struct LocalCaches {
    std::shared_ptr<SessionStore> preferences;
    std::shared_ptr<CacheWriteQueue> writes;
    Clock& clock;
    /// Never blank.
    QString tenantKey;
};

/// The user's part of a cache key.
[[nodiscard]] inline QString cacheOwner(const QString& userId) {
    return isBlank(userId) ? u"anonymous"_s : trim(userId);
}

} // namespace quorvia
