/*
 * Paints the frame of a field from its state and makes the caption that stands above it.
 */
#include "shared/components/kit/controls/field_frame.h"

#include "shared/components/kit/content/label.h"
#include "shared/components/kit/theme/app_theme.h"

namespace quorvia::ui {

void drawFieldFrame(QPainter& painter, const QRect& box, const FieldState& state) {
    const AppTheme::InputField& theme = AppTheme::light().inputField;
    QColor outline = state.dense ? QColor() : theme.outline;
    // The first match wins: disabled, invalid, focused, then hovered. A focused field with invalid
    // input therefore keeps its red outline.
    if (!state.enabled) {
        outline = color::kDivider;
    } else if (state.invalid) {
        outline = color::kRed;
    } else if (state.focused) {
        outline = theme.focusedOutline;
    } else if (state.hovered) {
        outline = state.dense ? color::kOutline : withOpacity(theme.focusedOutline, 55);
    }
    // A dense field has no outline at rest and is marked by its grey fill, which gives way to the
    // theme's fill on focus.
    const QColor fill = state.dense && !state.focused ? color::kFill : theme.fill;
    drawBox(painter, box, state.enabled ? fill : color::kCanvas, state.dense ? 8 : theme.radius, outline);
}

QWidget* fieldLabel(const Text& text) {
    if (!text.isGiven()) {
        return nullptr;
    }
    Label* caption = label(text, type::kSecondary, {.lines = 1});
    caption->setContentsMargins(4, 0, 0, 0);
    return caption;
}

} // namespace quorvia::ui
