#pragma once

#include <QColor>

namespace quorvia::ui {

[[nodiscard]] constexpr QColor rgb(unsigned hex, int opacityPercent = 100) {
    return {int(hex >> 16 & 0xFF), int(hex >> 8 & 0xFF), int(hex & 0xFF), (opacityPercent * 255 + 50) / 100};
}

[[nodiscard]] inline QColor withOpacity(QColor color, int percent) {
    color.setAlpha((color.alpha() * percent + 50) / 100);
    return color;
}

namespace color {

inline constexpr QColor kAccent = rgb(0x03DB92);
/// Labels on the accent, which is too light to carry white.
inline constexpr QColor kOnAccent = rgb(0x04301F);
/// Green text and icons on a light ground.
inline constexpr QColor kAccentText = rgb(0x00855A);
inline constexpr QColor kAccentSoft = rgb(0xE1FBF2);
inline constexpr QColor kAccentDisabled = rgb(0xC2EDE0);
/// Selection and focus.
inline constexpr QColor kFocus = rgb(0x33C296);
inline constexpr QColor kFieldOutline = rgb(0xB6FFE8);

inline constexpr QColor kWarning = rgb(0xFF754C);
inline constexpr QColor kOrangeText = rgb(0xC2481F);
inline constexpr QColor kOrangeBand = rgb(0xFFF1EB);
inline constexpr QColor kRed = rgb(0xE5484D);
inline constexpr QColor kRedText = rgb(0xCE2C31);
inline constexpr QColor kRedBand = rgb(0xFEEEEE);
inline constexpr QColor kAmber = rgb(0xFFB224);
inline constexpr QColor kAmberText = rgb(0x946200);
inline constexpr QColor kAmberBand = rgb(0xFFF7E0);
inline constexpr QColor kBlue = rgb(0x2F80ED);
inline constexpr QColor kBlueText = rgb(0x1A66CC);
inline constexpr QColor kBlueBand = rgb(0xEAF3FF);

inline constexpr QColor kText = rgb(0x111111);
inline constexpr QColor kIcon = rgb(0x2C2F36);
inline constexpr QColor kSecondaryText = rgb(0x6B7280);
inline constexpr QColor kHintText = rgb(0x969CA6);
inline constexpr QColor kDisabledText = rgb(0xB4B9C1);

inline constexpr QColor kWhite = rgb(0xFFFFFF);
inline constexpr QColor kBlack = rgb(0x000000);
inline constexpr QColor kTransparent = rgb(0x000000, 0);
inline constexpr QColor kSurface = kWhite;
/// The grey ground under cards and bubbles.
inline constexpr QColor kCanvas = rgb(0xF5F6F8);
inline constexpr QColor kPinnedRow = rgb(0xF4F5F7);
/// Search boxes, tracks and neutral tags.
inline constexpr QColor kFill = rgb(0xF0F2F4);
inline constexpr QColor kDivider = rgb(0xEAECEF);
inline constexpr QColor kOutline = rgb(0xD5D9DF);
inline constexpr QColor kDarkSurface = rgb(0x24272D);
/// The ground of a voice call, and the controls that stand on a call's dark ground.
inline constexpr QColor kCallGround = rgb(0x1D2B27);
inline constexpr QColor kOnDarkControl = rgb(0xFFFFFF, 18);
inline constexpr QColor kOnDarkSecondaryText = rgb(0xFFFFFF, 72);

inline constexpr QColor kHover = rgb(0x1B2733, 5);
inline constexpr QColor kPressed = rgb(0x1B2733, 10);
inline constexpr QColor kScrim = rgb(0x0E1419, 40);

} // namespace color

/// What a button, a tag or a banner means.
enum class Tone { Accent, Neutral, Info, Amber, Warning, Danger };

struct ToneColors {
    QColor solid;
    QColor onSolid;
    QColor soft;
    /// Readable on white and on `soft`.
    QColor text;
};

[[nodiscard]] ToneColors colorsOf(Tone tone);

} // namespace quorvia::ui
