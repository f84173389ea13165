#pragma once

#include "shared/components/kit/controls/toggles.h"
#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/theme/colors.h"

#include <optional>

namespace quorvia::ui {

struct TileOptions {
    Value<Icon> icon;
    /// In place of the icon, such as an avatar.
    QWidget* leading = nullptr;
    Text title;
    Text subtitle;
    /// Grey text at the right.
    Text value;
    QWidget* trailing = nullptr;
    /// By default a tile has one when it can be tapped and has nothing trailing.
    std::optional<bool> chevron;
    /// Colours the icon and the title.
    std::optional<Tone> tone;
    Condition enabled = true;
    Condition selected;
    Action onTap;
    PointAction onMenu;
    /// 0 for no limit.
    int subtitleLines = 0;
};

/// One row of a settings page or a short list.
QWidget* tile(const TileOptions& options);
/// A tile with a switch at its right; a tap anywhere asks for the other state.
QWidget* switchTile(TileOptions options, Condition on, BoolAction onChanged);
/// A tile with a check box at its left.
QWidget* checkTile(TileOptions options, Condition checked, BoolAction onChanged);

/// A grey name and its value side by side, for detail pages.
QWidget* detailRow(Text name, Text value);

} // namespace quorvia::ui
