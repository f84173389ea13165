/*
 * Sets up the kit's text field for the forms and adds a watcher that takes the focus away when the
 * mouse is pressed outside it. The watcher filters the application's events only while the field
 * has the focus.
 */
#include "shared/components/form/kiv_text_field.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace quorvia {
namespace {

/// Buttons leave the focus where it is when they are clicked, but the forms check a field when the user leaves it.
class OutsideClickWatcher final : public QObject {
public:
    explicit OutsideClickWatcher(ui::TextField* field) : QObject(field), _field(field) {
        connect(field, &ui::TextField::focusChanged, this,
                [this](bool focused) { focused ? qApp->installEventFilter(this) : qApp->removeEventFilter(this); });
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            // The press may have hit another widget, so its position is compared in global
            // coordinates. The whole field counts as inside, not just the editor.
            const QPoint position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!_field->rect().contains(_field->mapFromGlobal(position))) {
                _field->focusProxy()->clearFocus();
            }
        }
        // The press goes on to its receiver, so the same click still works there.
        return false;
    }

    QWidget* _field;
};

} // namespace

KivTextField::KivTextField(const Options& options)
    : TextField({.hint = options.hintText,
                 .icon = options.icon,
                 .text = options.text,
                 .password = options.obscureText,
                 .suffix = options.suffix,
                 .onChanged = options.onChanged,
                 .onSubmit = options.onSubmit,
                 .onTap = options.onTap,
                 .iconSize = 22}) {
    auto* editor = findChild<QLineEdit*>();
    editor->setInputMethodHints(editor->inputMethodHints() | options.keyboardType);
    // The field is the watcher's parent and deletes it.
    new OutsideClickWatcher(this);
}

} // namespace quorvia
