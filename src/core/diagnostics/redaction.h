#pragma once

#include "base/json.h"

#include <QString>

namespace quorvia {

/// The first `length` code units of a text, or one fewer where that would split a surrogate pair.
[[nodiscard]] QString cutText(const QString& text, qsizetype length);

// Both answer an object with the secrets taken out and every text and list bounded.
[[nodiscard]] Json sanitizedEventDetails(const Json& details);
[[nodiscard]] Json sanitizedMilestoneDetails(const Json& details);

} // namespace quorvia
