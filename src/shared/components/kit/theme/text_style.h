#pragma once

#include "base/text.h"
#include "shared/components/kit/theme/colors.h"

#include <QFont>
#include <QString>

namespace quorvia::ui {

struct TextStyle {
    int size = 14;
    int weight = 400;
    QColor color = color::kText;
    bool struck = false;

    [[nodiscard]] constexpr TextStyle in(QColor other) const { return {size, weight, other, struck}; }
    [[nodiscard]] constexpr TextStyle bold() const { return {size, 600, color, struck}; }
    [[nodiscard]] constexpr int lineHeight() const { return (size * 3 / 2) & ~1; }

    [[nodiscard]] QFont font() const;
    /// The width of the text on one line.
    [[nodiscard]] int widthOf(const QString& text) const;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/// The type scale.
namespace type {

inline constexpr TextStyle kDisplay{28, 700};
inline constexpr TextStyle kHeadline{20, 600};
inline constexpr TextStyle kTitle{17, 600};
inline constexpr TextStyle kHeading{15, 600};
inline constexpr TextStyle kRowTitle{15};
inline constexpr TextStyle kBody{14};
inline constexpr TextStyle kButton{14, 500};
inline constexpr TextStyle kSecondary{13, 400, color::kSecondaryText};
inline constexpr TextStyle kCaption{12, 400, color::kSecondaryText};
inline constexpr TextStyle kTiny{11, 500, color::kSecondaryText};

} // namespace type
} // namespace quorvia::ui
