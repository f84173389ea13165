#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/icon.h"
#include "shared/components/kit/theme/text_style.h"

#include <QWidget>

#include <optional>

namespace quorvia::ui {

/// 28, 36 and 44 pixels high.
enum class Size { Small, Medium, Large };

struct ButtonOptions {
    Value<Icon> icon;
    Condition enabled = true;
    /// Shows a spinner, in place of the icon or else the label, and takes no presses.
    Condition busy;
    Tone tone = Tone::Accent;
    Size size = Size::Medium;
    /// Fills the width it is given.
    bool wide = false;
    bool iconAfterLabel = false;
    /// In place of the size's height.
    std::optional<int> height;
};

QWidget* filledButton(Text label, Action onPress, const ButtonOptions& options = {});
QWidget* tonalButton(Text label, Action onPress, const ButtonOptions& options = {});
QWidget* outlinedButton(Text label, Action onPress, const ButtonOptions& options = {});
QWidget* textButton(Text label, Action onPress, const ButtonOptions& options = {});
/// A text button without padding, to stand inside a sentence.
QWidget* link(Text label, Action onPress, const ButtonOptions& options = {});
/// For `Page::setFloatingButton`.
QWidget* floatingButton(Text label, Action onPress, const ButtonOptions& options = {});

/// For the few buttons with a look of their own.
struct ButtonLook {
    QColor fill = color::kTransparent;
    QColor disabledFill = color::kTransparent;
    QColor outline;
    TextStyle label = type::kButton;
    QColor disabledLabel = color::kDisabledText;
    int height = 36;
    int radius = 8;
    int padding = 16;
    int iconSize = 16;
    /// Takes the disabled colours while busy too.
    bool dimmedWhileBusy = false;
};

QWidget* customButton(const ButtonLook& look, Text label, Action onPress, const ButtonOptions& options = {});

struct IconButtonOptions {
    Condition enabled = true;
    Condition busy;
    Condition selected;
    Value<int> badge;
    Condition dot;
    /// By default the theme's icon colour, or white on a dark page's title bar.
    Value<QColor> color;
    /// With a fill the button is round.
    Value<QColor> fill;
    int size = 36;
};

/// The tooltip is its accessible name too.
QWidget* iconButton(Value<Icon> icon, Text toolTip, Action onPress, const IconButtonOptions& options = {});

} // namespace quorvia::ui
