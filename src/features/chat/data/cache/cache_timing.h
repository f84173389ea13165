#pragma once

#include "base/clock.h"
#include "base/json.h"

#include <functional>

namespace quorvia {

/// Local reads and writes that fail or take this long are logged.
inline constexpr Duration kCacheBudget = 80ms;

void logCacheFailure(const QString& action, const std::exception& failure, const Json& details);
void logSlowCacheRead(const QString& cacheKind, std::optional<qsizetype> itemCount, Duration elapsed);

/// Runs a read of a local cache, and logs it if it fails or is slow. `countItems` gets its result.
template <std::invocable Read, class Count>
std::invoke_result_t<Read> measureCacheRead(Clock* clock, QString cacheKind, Read read, Count countItems) {
    const Duration start = clock->elapsed();
    try {
        auto result = co_await read();
        logSlowCacheRead(cacheKind, countItems(result), clock->elapsed() - start);
        co_return result;
    } catch (const std::exception& failure) {
        logCacheFailure(
            u"local_cache_read_failed"_s, failure,
            Json::object({{"cacheKind", cacheKind}, {"elapsedMs", toMilliseconds(clock->elapsed() - start)}}));
        throw;
    }
}

} // namespace quorvia
