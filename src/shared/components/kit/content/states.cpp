/*
 * Composes the placeholders shown instead of content and the switcher that picks between them.
 * Both placeholders share one centred, width-limited column, and the switcher builds all its
 * alternatives up front and leaves the choice to firstOf().
 */
#include "shared/components/kit/content/states.h"

#include "shared/components/kit/binding/dynamic.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/content/surfaces.h"
#include "shared/components/kit/controls/buttons.h"

namespace quorvia::ui {
namespace {

QWidget* centredLine(const Text& text, const TextStyle& style) {
    // A constant empty text yields no label at all; a bound one gets a label even if it is empty
    // now, since it may fill later.
    return text.isGiven() ? label(text, style, {.alignment = Qt::AlignHCenter}) : nullptr;
}

QWidget* inTheMiddle(const Items& items) {
    return centered(sized({.maxWidth = 420}, column(items, {.gap = 6, .padding = 24, .align = Align::Center})));
}

} // namespace

QWidget* loadingView(Text text) {
    return inTheMiddle({spinner(28), gap(14), centredLine(text, type::kSecondary)});
}

QWidget* stateView(const StateViewOptions& options) {
    return inTheMiddle({
        surface(icon(options.icon, 30, color::kHintText), {.fill = color::kHover, .radius = 36, .padding = 21}),
        gap(16),
        centredLine(options.title, type::kRowTitle.in(color::kIcon)),
        centredLine(options.subtitle, type::kSecondary),
        options.onAction ? padded({0, 12, 0, 0}, tonalButton(options.actionLabel, options.onAction)) : nullptr,
    });
}

QWidget* contentSwitcher(const SwitcherOptions& options) {
    // The order is the priority. If a retry turns loading on while the old error is still set, the
    // spinner replaces the error; the final true case catches the rest.
    return firstOf({
        {options.loading, loadingView()},
        {isNotEmpty(options.error),
         stateView({.icon = "exclamation-circle"_icon, .title = options.error, .onAction = options.onRetry})},
        {options.empty, stateView(options.emptyView)},
        {true, options.content},
    });
}

} // namespace quorvia::ui
