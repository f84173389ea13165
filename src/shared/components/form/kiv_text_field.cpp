#include "shared/components/form/kiv_text_field.h"

#include <QLineEdit>

namespace quorvia {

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
}

} // namespace quorvia
