#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "core/network/api_exception.h"
#include "core/network/http_message.h"

#include <QString>

/// Turns the enterprise API's replies into envelopes and failures.
namespace quorvia {

/// The envelope of a successful reply; throws `ApiException` for any other.
[[nodiscard]] Json readEnvelope(const HttpReply& reply, Instant now);

/// Throws for a status that needs no look at the body: signed out, rate limited, or a gateway's failure.
void requireServedStatus(const HttpHead& head, Instant now);

/// Throws the failure that a body stands for where a file was expected.
[[noreturn]] void rejectWithEnvelope(const HttpReply& reply, const QString& fallbackMessage);

} // namespace quorvia
