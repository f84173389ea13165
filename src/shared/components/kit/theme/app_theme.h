#pragma once

#include "shared/components/kit/theme/text_style.h"

#include <QMargins>
#include <QStringList>

namespace quorvia::ui {

struct AppTheme {
    struct TitleBar {
        QColor background;
        TextStyle title;
        int height = 0;
    };
    struct NavigationBar {
        QColor background;
        QColor selected;
        QColor unselected;
        TextStyle label;
    };
    struct InputField {
        QColor fill;
        QMargins padding;
        int radius = 0;
        QColor outline;
        QColor focusedOutline;
    };

    QColor primary;
    QColor surface;
    QColor pageBackground;
    QStringList fontFamilies;
    TitleBar titleBar;
    NavigationBar navigationBar;
    InputField inputField;

    [[nodiscard]] static const AppTheme& light();

    /// Gives the application the theme's font, palette, scroll bars and tooltips, and Qt's own texts in Chinese.
    /// Further calls do nothing.
    void install() const;
};

} // namespace quorvia::ui
