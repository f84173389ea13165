#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/icon.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorvia::ui {

template <class T>
struct Option {
    T value;
    Text label;
    Icon icon;
    /// A disabled option is shown greyed out and cannot be chosen.
    bool enabled = true;
};

template <class T>
using Options = std::vector<Option<T>>;

/// One of a few values. No option shows as chosen while the value is none of theirs.
template <class T>
struct ChoiceOptions {
    /// Stands above a drop-down and is its accessible name.
    Text label;
    /// What a drop-down shows while nothing is chosen.
    Text hint;
    /// Only a drop-down follows options that change; the labels may be bound in all.
    Value<Options<T>> options;
    Value<T> value;
    std::function<void(T)> onChanged;
    Condition enabled = true;
    /// A low drop-down of its natural width, for a filter bar.
    bool dense = false;
    /// Segments and tabs share the whole width.
    bool wide = false;
};

namespace detail {

/// A choice with the values' type erased.
struct Choice {
    struct Entry {
        Text label;
        Icon icon;
        bool chosen = false;
        Action choose;
        bool enabled = true;
    };

    template <class T>
    explicit Choice(const ChoiceOptions<T>& from)
        : label(from.label), hint(from.hint), enabled(from.enabled), dense(from.dense), wide(from.wide) {
        entries = [from] {
            const T current = from.value();
            std::vector<Entry> result;
            for (const Option<T>& option : from.options()) {
                result.push_back({option.label, option.icon, option.value == current,
                                  [onChanged = from.onChanged, value = option.value] { onChanged(value); },
                                  option.enabled});
            }
            return result;
        };
    }

    Text label;
    Text hint;
    Condition enabled;
    bool dense;
    bool wide;
    std::function<std::vector<Entry>()> entries;
};

QWidget* segmented(const Choice& choice);
QWidget* tabs(const Choice& choice);
QWidget* dropDown(const Choice& choice);

} // namespace detail

template <class T>
QWidget* segmented(const ChoiceOptions<T>& options) {
    return detail::segmented(detail::Choice(options));
}

/// Labels with a line under the chosen one.
template <class T>
QWidget* tabs(const ChoiceOptions<T>& options) {
    return detail::tabs(detail::Choice(options));
}

template <class T>
QWidget* dropDown(const ChoiceOptions<T>& options) {
    return detail::dropDown(detail::Choice(options));
}

} // namespace quorvia::ui
