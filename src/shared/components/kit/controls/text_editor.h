#pragma once

#include <QTextEdit>

class QKeyEvent;

namespace quorvia::ui {

/// Return or the keypad's Enter, with any modifiers.
[[nodiscard]] bool isEnterKey(const QKeyEvent& event);
/// Where Enter alone submits, as in the composer, Enter with Shift, Ctrl, Alt or Meta breaks the line.
[[nodiscard]] bool isLineBreakKey(const QKeyEvent& event);

/// A frameless editor of plain text that grows with its content between two numbers of lines.
class TextEditor : public QTextEdit {
    Q_OBJECT

public:
    /// With `maxLines` 0 it grows without limit.
    explicit TextEditor(int minLines = 1, int maxLines = 0);

    /// The text exactly as typed; `toPlainText` would turn no-break spaces into blanks.
    [[nodiscard]] QString text() const;
    /// Whether an input method holds text that is not committed yet.
    [[nodiscard]] bool isComposing() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int _minLines;
    int _maxLines;
};

} // namespace quorvia::ui
