#pragma once

#include "shared/components/kit/binding/dynamic.h"

namespace quorvia {

/// The full-width main button of a form.
class KivPrimaryButton : public ui::Slot {
public:
    struct Options {
        ui::Text label;
        /// Shows a spinner in place of the label and takes no presses.
        ui::Condition busy;
        /// Without it the button is disabled.
        ui::Action onPressed;
        ui::Condition enabled = true;
    };

    explicit KivPrimaryButton(const Options& options);
};

} // namespace quorvia
