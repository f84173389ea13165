#pragma once

#include "shared/components/kit/binding/view.h"
#include "shared/components/kit/navigation/message_bar.h"

#include <QPointer>
#include <QWidget>

namespace quorvia {

/// The screen that asked for some work which goes on without it: dialogs and messages show there while it is open.
class ScreenContext {
public:
    ScreenContext(QWidget* widget) : _widget(widget) {}

    [[nodiscard]] bool isOpen() const {
        const ui::View* view = _widget ? ui::View::around(_widget) : nullptr;
        return _widget && !(view && view->hasEnded());
    }
    [[nodiscard]] QWidget* widget() const { return _widget; }

    /// Shows the text in the message bar, unless the screen is gone.
    void showMessage(const QString& text, std::chrono::milliseconds duration = ui::kMessageTime) const {
        if (isOpen()) {
            ui::showMessage(_widget, text, duration);
        }
    }

private:
    QPointer<QWidget> _widget;
};

} // namespace quorvia
