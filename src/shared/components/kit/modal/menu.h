#pragma once

#include "base/task.h"
#include "shared/components/kit/controls/buttons.h"

#include <QPoint>

#include <optional>
#include <vector>

namespace quorvia::ui {

struct MenuItem {
    QString text;
    Icon icon;
    /// Runs once the menu has closed.
    Action onChosen;
    bool shown = true;
    bool enabled = true;
    bool checked = false;
    bool danger = false;
    bool dividerBefore = false;
};
using MenuItems = std::vector<MenuItem>;

struct MenuOptions {
    int itemHeight = 36;
    int minWidth = 144;
};

/// Opens a menu at a point of the screen, inside the window, and returns at once. Answers the chosen item's index
/// among all that were given. The menu closes with `context`.
Task<std::optional<int>> showMenu(QWidget* context, QPoint position, MenuItems items, MenuOptions options = {});
/// Opens it under the widget, or above when there is more room.
Task<std::optional<int>> showMenuUnder(QWidget* anchor, MenuItems items, MenuOptions options = {});

/// An icon button that opens a menu of the items as they are at that moment.
QWidget* menuButton(Value<Icon> icon, Text toolTip, std::function<MenuItems()> items,
                    const IconButtonOptions& options = {});

} // namespace quorvia::ui
