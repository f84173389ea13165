/*
 * Both functions build records for the operation log, and the measuring template in the header
 * calls one or the other once for each read.
 */
#include "features/chat/data/cache/cache_timing.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/network_error.h"

namespace quorvia {

void logCacheFailure(const QString& action, const std::exception& failure, const Json& details) {
    KivOperationLog::record(u"performance"_s, action,
                            {.result = u"error"_s, .message = failureTypeName(failure), .details = details});
}

// Gets successful reads however fast they were, so the budget goes along with the elapsed time.
void logSlowCacheRead(const QString& cacheKind, std::optional<qsizetype> itemCount, Duration elapsed) {
    KivOperationLog::recordPerformanceOverrun(u"local_cache_read_slow"_s, kCacheBudget,
                                              Json::object({{"cacheKind", cacheKind}, {"itemCount", itemCount}}),
                                              elapsed);
}

} // namespace quorvia
