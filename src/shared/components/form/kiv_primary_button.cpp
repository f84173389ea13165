/*
 * Builds the customised kit button in one fixed look, 50 high with a radius of 25, which makes its
 * ends half circles.
 */
#include "shared/components/form/kiv_primary_button.h"

#include "shared/components/kit/controls/buttons.h"

namespace quorvia {

namespace {

const ui::ButtonLook kLook{
    .fill = ui::color::kAccent,
    .disabledFill = ui::color::kAccentDisabled,
    .label = {18, 600, ui::color::kWhite},
    .disabledLabel = ui::color::kWhite,
    .height = 50,
    .radius = 25,
    .iconSize = 20,
    .dimmedWhileBusy = true,
};

} // namespace

// Without `onPressed` the caller's `enabled` is ignored, so the button never looks pressable when
// a press would do nothing.
KivPrimaryButton::KivPrimaryButton(const Options& options)
    : Slot(ui::customButton(kLook, options.label, options.onPressed,
                            {.enabled = options.onPressed ? options.enabled : ui::Condition(false),
                             .busy = options.busy,
                             .wide = true})) {}

} // namespace quorvia
