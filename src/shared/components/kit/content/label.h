#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/theme/painting.h"

#include <QWidget>

#include <optional>

namespace quorvia::ui {

struct LabelOptions {
    /// Cut with an ellipsis after this many lines; 0 for no limit.
    int lines = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    /// A bound text that is empty still takes a line, so that a status that comes later moves nothing below it.
    bool keepsLine = false;
};

/// Plain text, whatever it holds. Text that was cut shows in full as a tooltip.
class Label : public QWidget {
    Q_OBJECT

public:
    explicit Label(const LabelOptions& options = {});

    [[nodiscard]] QString text() const { return _text; }
    void setText(const QString& text);
    void setTextStyle(const TextStyle& style);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const TextBlock& _blockFor(int width) const;
    void _invalidate();

    LabelOptions _options;
    QString _text;
    TextStyle _style;
    mutable std::optional<TextBlock> _block;
    mutable int _blockWidth = 0;
};

/// A label whose text is bound takes no room while that text is empty, unless it keeps its line.
Label* label(Text text, Value<TextStyle> style = type::kBody, const LabelOptions& options = {});

inline Label* heading(Text text) {
    return label(std::move(text), type::kHeading);
}
inline Label* caption(Text text) {
    return label(std::move(text), type::kCaption);
}

/// Text that can be selected and copied.
QWidget* selectableText(Text text, const TextStyle& style = type::kBody);

} // namespace quorvia::ui
