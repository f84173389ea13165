#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <span>

namespace quorvia {

struct KivDefaultEmoji {
    QStringView tag;
    QStringView emoji;
};

/// The built-in emoji, in the order in which the composer offers them.
[[nodiscard]] std::span<const KivDefaultEmoji> defaultEmoji();

/// The built-in emoji by tag, such as "[微笑]".
[[nodiscard]] const QHash<QStringView, KivDefaultEmoji>& kivEmojiByTag();

/// The text with every built-in tag, such as "[微笑]", replaced by its emoji. Unknown tags stay as typed.
[[nodiscard]] QString withEmoji(const QString& text);

} // namespace quorvia
