#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

struct RailButtonOptions {
    QString label;
    ui::Icon icon;
    /// In place of `icon` while the button is selected.
    ui::Icon selectedIcon;
    ui::Condition selected;
    /// By default it follows the selection.
    ui::Value<QColor> color;
    ui::Value<int> badge;
    /// Shows while there is no badge.
    ui::Condition dot;
    ui::Action onTap;
};

/// An icon over a label, as wide as the rail.
class RailButton : public ui::Pressable {
public:
    static constexpr QSize kSize{88, 62};

    explicit RailButton(RailButtonOptions options);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RailButtonOptions _options;
};

} // namespace quorvia
