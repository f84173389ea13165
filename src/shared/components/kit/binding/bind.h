#pragma once

#include "shared/components/kit/binding/value.h"

#include <QWidget>

namespace quorvia::ui {

/// Runs `update` at every sync of the view around the widget, for as long as the widget lives.
void onSync(QWidget* widget, Action update);

/// Asks the view around the widget to sync. The kit's controls do so after each of their callbacks.
void requestSyncAround(QWidget* widget);

/// Runs a callback for the user's input, if there is one, and has the view follow.
template <class... Parameters, class... Arguments>
void react(QWidget* widget, std::function<void(Parameters...)> callback, Arguments&&... arguments) {
    requestSyncAround(widget);
    if (callback) {
        callback(std::forward<Arguments>(arguments)...);
    }
}

/// Keeps a property up to date. `apply` is a setter of the widget, or a function of the widget and the value.
template <class T, class Widget, class Apply>
void bindValue(Widget* widget, Value<T> value, Apply apply) {
    if (value.isBound()) {
        onSync(widget, [widget, value = std::move(value), apply] { std::invoke(apply, widget, value()); });
    } else {
        std::invoke(apply, widget, value());
    }
}

/// Ends the widget's bindings, views and coroutines now, hides it and deletes it from the event loop.
void retire(QWidget* widget);

/// Sets a tooltip that is never read as markup.
void setPlainToolTip(QWidget* widget, const QString& text);
/// The markup that shows the text as it stands.
[[nodiscard]] QString plainToolTip(const QString& text);

namespace detail {

void addShowCondition(QWidget* widget, Condition condition);
/// Runs the bindings of the widget and of what it shows, up to the views nested in it.
void runBindings(QWidget* widget);

} // namespace detail

/// While the condition is false the widget takes no room and its bindings rest, so they may rely on it.
template <std::derived_from<QWidget> Widget>
Widget* shownWhile(Condition condition, Widget* widget) {
    detail::addShowCondition(widget, std::move(condition));
    return widget;
}

template <std::derived_from<QWidget> Widget>
Widget* enabledWhile(Condition condition, Widget* widget) {
    bindValue(widget, std::move(condition), &QWidget::setEnabled);
    return widget;
}

/// Sets the name by which screen readers and tests know the widget.
template <std::derived_from<QWidget> Widget>
Widget* named(Text name, Widget* widget) {
    bindValue(widget, std::move(name), &QWidget::setAccessibleName);
    return widget;
}

template <std::derived_from<QWidget> Widget>
Widget* withToolTip(Text text, Widget* widget) {
    bindValue(widget, std::move(text), &setPlainToolTip);
    return widget;
}

} // namespace quorvia::ui
