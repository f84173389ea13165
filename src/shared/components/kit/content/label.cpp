/*
 * Lays out and paints plain text through one cached text block, and binds labels to values.
 * Setters drop the cache and ask for new geometry and a repaint; size queries, painting and the
 * tooltip check all go through the same lookup, which rebuilds the block when it is absent or was
 * made for another width. The factories below choose how a bound text drives the widget, either
 * setting it alone or also hiding the label while it is empty.
 */
#include "shared/components/kit/content/label.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/controls/text_editor.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace quorvia::ui {
namespace {

// Wide enough that text is measured at its natural width, without wrapping in ordinary use.
constexpr int kUnboundedWidth = 1 << 16;

} // namespace

Label::Label(const LabelOptions& options) : _options(options) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A single line has the same height at any width; other labels grow taller as they narrow.
    policy.setHeightForWidth(options.lines != 1);
    setSizePolicy(policy);
}

void Label::setText(const QString& text) {
    if (text != _text) {
        _text = text;
        setAccessibleName(text);
        _invalidate();
    }
}

void Label::setTextStyle(const TextStyle& style) {
    if (style != _style) {
        _style = style;
        _invalidate();
    }
}

void Label::_invalidate() {
    _block.reset();
    updateGeometry();
    update();
}

// Takes the outer width and lays out in what the margins leave. The reference points into the
// cache, so it is good only until a reset or a call with another width. Just one width is kept: a
// size hint between two paints makes the next paint rebuild.
const TextBlock& Label::_blockFor(int width) const {
    width -= contentsMargins().left() + contentsMargins().right();
    if (!_block || _blockWidth != width) {
        const TextStyle style = isEnabled() ? _style : _style.in(color::kDisabledText);
        _block.emplace(_text, style, width, _options.lines, _options.alignment);
        _blockWidth = width;
    }
    return *_block;
}

QSize Label::sizeHint() const {
    return _blockFor(kUnboundedWidth).size().grownBy(contentsMargins());
}

QSize Label::minimumSizeHint() const {
    // Lets a layout squeeze the label to about two characters, or to its full width if that is
    // less. With a text size of 14, a text 200 wide may shrink to 28, and one 10 wide stays at 10.
    return {std::min(sizeHint().width(), 2 * _style.size), 0};
}

int Label::heightForWidth(int width) const {
    return _blockFor(width).size().grownBy(contentsMargins()).height();
}

bool Label::event(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // The disabled colour is baked into the block, so the cached one is stale once this state
        // flips.
        _block.reset();
    } else if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && _blockFor(width()).isElided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(_text), this);
        return true;
    }
    return QWidget::event(event);
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TextBlock& block = _blockFor(width());
    const QRect room = contentsRect();
    // Never negative, so text taller than the room starts at the top. In a room 40 high, a block
    // of 20 leaves 20 free and is drawn 10 down.
    const int free = _options.alignment & Qt::AlignVCenter ? std::max(0, room.height() - block.size().height()) : 0;
    block.draw(painter, {room.x(), room.y() + free / 2});
}

Label* label(Text text, Value<TextStyle> style, const LabelOptions& options) {
    auto* label = new Label(options);
    if (text.isBound() && options.keepsLine) {
        bindValue(label, std::move(text), &Label::setText);
    } else if (text.isBound()) {
        // The condition also hands the text over, so that it is worked out once per sync.
        shownWhile(
            [label, text] {
                label->setText(text());
                return !label->text().isEmpty();
            },
            label);
    } else {
        // A constant text is set once and the label is not hidden, even if the text is empty.
        label->setText(text());
    }
    bindValue(label, std::move(style), &Label::setTextStyle);
    return label;
}

QWidget* selectableText(Text text, const TextStyle& style) {
    auto* editor = new TextEditor;
    editor->setReadOnly(true);
    editor->setFocusPolicy(Qt::ClickFocus);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setFont(style.font());
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, style.color);
    editor->setPalette(palette);
    bindValue(editor, std::move(text), [](TextEditor* target, const QString& value) {
        // Setting the text again would lose the reader's selection and scroll position, so an
        // unchanged value is left alone.
        if (target->accessibleName() != value) {
            target->setAccessibleName(value);
            target->setPlainText(value);
        }
    });
    return editor;
}

} // namespace quorvia::ui
