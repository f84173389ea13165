#pragma once

#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/layout/boxes.h"
#include "shared/components/kit/theme/colors.h"
#include "shared/components/kit/theme/icon.h"

namespace quorvia::ui {

struct SurfaceOptions {
    Value<QColor> fill = color::kSurface;
    QColor outline;
    int radius = 0;
    Insets padding;
};

/// A coloured ground under the child.
QWidget* surface(QWidget* child, const SurfaceOptions& options = {});

struct CardOptions {
    /// Tints the card; without one it is white with a hairline.
    std::optional<Tone> tone;
    Insets padding = 16;
    /// The accessible name of a card with gestures.
    Text name;
    Action onTap;
    PointAction onMenu;
};

QWidget* card(QWidget* child, const CardOptions& options = {});

/// The small, grey title above a group, with an optional control at its right.
QWidget* sectionHeader(Text title, QWidget* trailing = nullptr);
/// Tiles in one card with hairlines between them, under an optional header.
QWidget* section(Text title, const Items& tiles);
QWidget* section(const Items& tiles);

struct BannerOptions {
    Value<Tone> tone = Tone::Amber;
    Value<Icon> icon;
    Text title;
    Text text;
    QWidget* trailing = nullptr;
    Action onTap;
    /// A band from edge to edge, without round corners.
    bool band = false;
};

QWidget* banner(const BannerOptions& options);

} // namespace quorvia::ui
