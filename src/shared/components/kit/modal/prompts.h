#pragma once

#include "base/task.h"
#include "shared/components/kit/controls/text_field.h"
#include "shared/components/kit/theme/text_style.h"

#include <optional>
#include <vector>

namespace quorvia::ui {

struct ConfirmOptions {
    QString title;
    QString text;
    /// Stands under the text.
    QWidget* content = nullptr;
    QString confirm = u"确定"_s;
    /// Empty for a notice with one button.
    QString cancel = u"取消"_s;
    bool danger = false;
    bool dismissable = true;
};

/// True only when the user confirmed.
Task<bool> confirm(QWidget* context, ConfirmOptions options);

struct PromptOptions {
    QString title;
    QString text;
    TextFieldOptions field;
    QString confirm = u"确定"_s;
    QString cancel = u"取消"_s;
    /// Answers what is wrong with the text, which keeps the dialog open, or nothing.
    std::function<QString(const QString&)> validate;
    /// While it answers false, the confirm button is disabled and Enter does nothing.
    std::function<bool(const QString&)> accepts;
};

/// The text as typed, or none when cancelled.
Task<std::optional<QString>> prompt(QWidget* context, PromptOptions options);

struct ChoiceEntry {
    QString title;
    QString subtitle;
    Icon icon;
    bool danger = false;
    bool enabled = true;
};

struct ChooseOptions {
    QString title;
    std::vector<ChoiceEntry> entries;
    /// The index that carries a tick.
    std::optional<int> selected;
    bool asSheet = false;
};

/// The index of the entry that was tapped.
Task<std::optional<int>> choose(QWidget* context, ChooseOptions options);

} // namespace quorvia::ui
