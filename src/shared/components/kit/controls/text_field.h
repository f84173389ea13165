#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/icon.h"

#include <QWidget>

class QLineEdit;

namespace quorvia::ui {

class TextEditor;

struct TextFieldOptions {
    /// Stands above the box. The label, or else the hint, is the accessible name.
    Text label;
    Text hint;
    Icon icon;
    /// The text at the start.
    QString text;
    /// Shows dots.
    Condition password;
    int minLines = 1;
    /// Above 1, or with `minLines` above 1, Enter breaks the line, unless `enterSubmits`.
    int maxLines = 1;
    /// In a field of several lines, Enter submits as it does in one line, and breaks the line with Shift, Ctrl, Alt
    /// or Meta, as in the composer.
    bool enterSubmits = false;
    /// In graphemes; limits the user's edits only. 0 for none.
    int maxLength = 0;
    /// Shows "3/120" under a field with a limit.
    bool counter = true;
    bool digitsOnly = false;
    /// Offers a button "清除" while there is text.
    bool clearable = false;
    /// The low, grey box of search and filter bars.
    bool dense = false;
    bool autofocus = false;
    Condition enabled = true;
    Condition readOnly;
    Text helper;
    /// Replaces the helper and turns the outline red.
    Text error;
    /// Stands in the box before the text and is no part of it, as the "¥ " of an amount.
    QString prefix;
    QWidget* suffix = nullptr;
    /// For the user's edits; `setText` does not call it.
    std::function<void(QString)> onChanged;
    /// Enter in a field of one line or one that `enterSubmits`, unless it commits a composition.
    Action onSubmit;
    Action onTap;
    int iconSize = 18;
};

class TextField : public QWidget {
    Q_OBJECT

public:
    explicit TextField(TextFieldOptions options = {});

    [[nodiscard]] QString text() const;
    /// Leaves the cursor and a composition alone when the text is the same.
    void setText(const QString& text);
    void clear() { setText({}); }
    void selectAll();
    [[nodiscard]] bool isComposing() const;

signals:
    /// The user changed the text.
    void edited(const QString& text);
    void submitted();
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QWidget* _createEditor();
    [[nodiscard]] QWidget* _createBox(QWidget* editor);
    [[nodiscard]] QWidget* _createFootnote();
    void _acceptEdit();
    void _enforceLimits();
    bool _filterKey(const QKeyEvent& event);
    void _removeRange(int from, int to);

    TextFieldOptions _options;
    QLineEdit* _line = nullptr;
    TextEditor* _lines = nullptr;
    QWidget* _box = nullptr;
    QString _accepted;
    bool _composing = false;
    bool _adjusting = false;
    bool _opensMenu = false;
};

inline TextField* textField(TextFieldOptions options = {}) {
    return new TextField(std::move(options));
}

/// A dense, clearable field with a magnifier.
TextField* searchField(TextFieldOptions options = {});

} // namespace quorvia::ui
