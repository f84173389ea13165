#pragma once

#include <QString>

namespace quorvia {

/// The text with every built-in tag, such as "[微笑]", replaced by its emoji. Unknown tags stay as typed.
[[nodiscard]] QString withEmoji(const QString& text);

} // namespace quorvia
