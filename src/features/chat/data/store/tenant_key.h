#pragma once

#include <QString>

namespace quorvia {

/// Names an enterprise in the local caches, however its address is spelled. Stored data is found by this text, so
/// its form must never change.
[[nodiscard]] QString buildChatCacheTenantKey(const QString& apiUrl, const QString& enterpriseId);

} // namespace quorvia
