#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/icon.h"
#include "shared/components/kit/theme/text_style.h"

#include <QWidget>

namespace quorvia::ui {

/// A spinner in the middle, above an optional text.
QWidget* loadingView(Text text = {});

struct StateViewOptions {
    Value<Icon> icon = "inbox"_icon;
    Text title;
    Text subtitle;
    /// The button shows when there is an action.
    Text actionLabel = u"重试"_s;
    Action onAction;
};

/// What stands in the middle in place of content that is empty or failed to load.
QWidget* stateView(const StateViewOptions& options);

struct SwitcherOptions {
    Condition loading;
    /// Empty while there is none.
    Text error;
    Action onRetry;
    Condition empty;
    StateViewOptions emptyView;
    QWidget* content = nullptr;
};

/// The first that applies: loading, the error, the empty view, the content. For another order use `firstOf`.
QWidget* contentSwitcher(const SwitcherOptions& options);

} // namespace quorvia::ui
