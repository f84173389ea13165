#include "shared/components/kit/theme/text_style.h"

#include "shared/components/kit/theme/app_theme.h"

#include <QFontMetricsF>
#include <QtMath>

#include <map>
#include <tuple>

namespace quorvia::ui {

QFont TextStyle::font() const {
    static std::map<std::tuple<int, int, bool>, QFont> fonts;
    const auto [entry, isNew] = fonts.try_emplace({size, weight, struck});
    QFont& font = entry->second;
    if (isNew) {
        font.setFamilies(AppTheme::light().fontFamilies);
        font.setPixelSize(size);
        font.setWeight(QFont::Weight(weight));
        font.setStrikeOut(struck);
    }
    return font;
}

int TextStyle::widthOf(const QString& text) const {
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text));
}

} // namespace quorvia::ui
