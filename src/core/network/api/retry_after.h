#pragma once

#include "base/date_time.h"
#include "core/network/http_headers.h"

namespace quorvia {

/// The delay that a Retry-After header asks for, as seconds or as a date: 1 to 120 s, and 5 s if it does not say.
[[nodiscard]] Duration retryAfterDuration(const HttpHeaders& headers, Instant now);

} // namespace quorvia
