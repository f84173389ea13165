/*
 * Builds three questions to the user on top of `Dialog` and hands each answer back as a task. Each
 * function assembles a dialog from its options and passes it to `present`, and a button, the field
 * or a tile later ends it by calling `pop` with a value of the type that `present` was given. A
 * dialog that closes without a value ends as false in `confirm` and as none in the other two. The
 * text prompt alone keeps state, as it must judge the text before it may close.
 */
#include "shared/components/kit/modal/prompts.h"

#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/content/tiles.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/modal/dialog.h"

namespace quorvia::ui {
namespace {

// An empty text yields null, not a blank label, and both callers hand that on to `column` as it
// is.
QWidget* explanation(const QString& text) {
    return text.isEmpty() ? nullptr : label(text, type::kBody.in(color::kIcon));
}

// `accepts` judges the text quietly while it is typed; `validate` speaks up only once the text is
// submitted.
class PromptDialog final : public Dialog {
public:
    explicit PromptDialog(PromptOptions options)
        : Dialog(options.title), _validate(std::move(options.validate)), _accepts(std::move(options.accepts)) {
        options.field.autofocus = true;
        options.field.error = _error;
        // Copied before the field options are moved away, so the confirm button can judge a
        // prefilled text before the first edit.
        _text = options.field.text;
        _field = textField(std::move(options.field));
        _field->selectAll();
        connect(_field, &TextField::submitted, this, &PromptDialog::_submit);
        // An edit withdraws the last complaint, which was about a text that has changed since.
        connect(_field, &TextField::edited, this, [this](const QString& text) {
            _error = {};
            _text = text;
        });
        setBody(column({explanation(options.text), _field}));
        setActions({cancelButton(options.cancel), filledButton(options.confirm, [this] { _submit(); },
                                                               {.enabled = [this] { return _acceptable(); }})});
    }

private:
    [[nodiscard]] bool _acceptable() const { return !_accepts || _accepts(_text()); }

    void _submit() {
        // Enter comes here without passing the button, so a disabled button alone would not stop
        // it.
        if (!_acceptable()) {
            return;
        }
        _error = _validate ? _validate(_field->text()) : QString();
        if (_error->isEmpty()) {
            pop(_field->text());
        }
    }

    std::function<QString(const QString&)> _validate;
    std::function<bool(const QString&)> _accepts;
    State<QString> _error{this};
    /// As typed, for the confirm button to follow.
    State<QString> _text{this};
    TextField* _field;
};

} // namespace

Task<bool> confirm(QWidget* context, ConfirmOptions options) {
    auto* dialog = new Dialog(options.title);
    dialog->setDismissable(options.dismissable);
    dialog->setBody(column({explanation(options.text), options.content}));
    dialog->setActions({options.cancel.isEmpty() ? nullptr : dialog->cancelButton(options.cancel),
                        filledButton(options.confirm, [dialog] { dialog->pop(true); },
                                     {.tone = options.danger ? Tone::Danger : Tone::Accent})});
    co_return (co_await present<bool>(context, dialog)).value_or(false);
}

Task<std::optional<QString>> prompt(QWidget* context, PromptOptions options) {
    return present<QString>(context, new PromptDialog(std::move(options)));
}

Task<std::optional<int>> choose(QWidget* context, ChooseOptions options) {
    Dialog* dialog = options.asSheet ? new Sheet(options.title) : new Dialog(options.title);
    Items tiles;
    // The index is an int to match `present<int>`: the result travels in a `std::any`, whose cast
    // does not convert, so another integer type would throw.
    for (int index = 0; index < int(options.entries.size()); ++index) {
        const ChoiceEntry& entry = options.entries[index];
        const bool selected = options.selected == index;
        tiles.emplace_back(tile({.icon = entry.icon,
                                 .title = entry.title,
                                 .subtitle = entry.subtitle,
                                 .trailing = selected ? icon("check2"_icon, 18, color::kAccentText) : nullptr,
                                 .chevron = false,
                                 .tone = entry.danger ? std::optional(Tone::Danger) : std::nullopt,
                                 .enabled = entry.enabled,
                                 .selected = selected,
                                 .onTap = [dialog, index] { dialog->pop(index); }}));
    }
    dialog->setListBody(scroll(column(tiles, {.gap = 0, .padding = {12, 4, 12, 0}})));
    return present<int>(context, dialog);
}

} // namespace quorvia::ui
