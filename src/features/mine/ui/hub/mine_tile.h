#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

/// The accessible name of the dot on an icon.
inline constexpr QStringView kAttentionName = u"需要关注";

/// A row's icon, with a dot at its corner while the row needs the user's attention.
QWidget* markedIcon(ui::Icon icon, ui::Condition attention, ui::Value<QColor> color = ui::color::kAccentText,
                    QColor dotColor = ui::color::kWarning);

struct MineTileOptions {
    ui::Icon icon;
    ui::Text title;
    ui::Text subtitle;
    ui::Condition attention;
    ui::Action onTap;
};

/// An entry of the profile tab.
QWidget* mineTile(const MineTileOptions& options);

} // namespace quorvia
