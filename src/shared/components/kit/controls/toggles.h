#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/icon.h"

#include <QWidget>

/// These show their value and only report a click: they move when the value does.
namespace quorvia::ui {

using BoolAction = std::function<void(bool)>;

QWidget* checkBox(Text label, Condition checked, BoolAction onChanged, Condition enabled = true);

/// A switch. The name is for screen readers and tests; `switchTile` shows one beside a title.
QWidget* toggle(Text name, Condition on, BoolAction onChanged, Condition enabled = true);

struct ChipOptions {
    Icon icon;
    Condition selected;
    Condition enabled = true;
    Action onTap;
    /// Adds a cross named "移除".
    Action onRemove;
};

QWidget* chip(Text label, const ChipOptions& options = {});

struct SliderOptions {
    Text name;
    int min = 0;
    int max = 100;
    int step = 1;
    Value<int> value;
    std::function<void(int)> onChanged;
    Condition enabled = true;
};

QWidget* slider(const SliderOptions& options);

} // namespace quorvia::ui
