#pragma once

#include "shared/components/kit/controls/text_field.h"

namespace quorvia {

/// The single-line input of the sign-in forms, with an icon in front. A click anywhere else takes its focus.
class KivTextField : public ui::TextField {
public:
    struct Options {
        ui::Text hintText;
        ui::Icon icon;
        /// The text at the start.
        QString text;
        /// Tells an on-screen keyboard or an input method what is expected.
        Qt::InputMethodHints keyboardType = Qt::ImhNone;
        ui::Condition obscureText;
        QWidget* suffix = nullptr;
        std::function<void(QString)> onChanged;
        ui::Action onSubmit;
        ui::Action onTap;
    };

    explicit KivTextField(const Options& options);
};

} // namespace quorvia
