/*
 * Edits plain text in a box whose height follows its content. A change of the text or of the
 * laid-out size calls `updateGeometry`, upon which the surrounding layout asks `heightForWidth`
 * again. That takes the live document's height where it fits the question and otherwise measures a
 * copy of the text.
 */
#include "shared/components/kit/controls/text_editor.h"

#include "shared/components/kit/controls/edit_menu.h"
#include "shared/components/kit/theme/text_style.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QtMath>

#include <algorithm>

namespace quorvia::ui {
namespace {

// Uses the same zero margin as the editor's own document, so both ways of measuring agree. Empty
// text still has one line, which is how the callers get the height of a line.
int heightOf(const QString& text, const QFont& font, int width) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.setTextWidth(width);
    return qCeil(document.size().height());
}

} // namespace

bool isEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isLineBreakKey(const QKeyEvent& event) {
    return isEnterKey(event) &&
           (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

TextEditor::TextEditor(int minLines, int maxLines) : _minLines(minLines), _maxLines(maxLines) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setFont(type::kBody.font());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextEdit::textChanged, this, &QWidget::updateGeometry);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QWidget::updateGeometry);
}

QString TextEditor::text() const {
    // Raw text marks the ends of paragraphs with U+2029 and soft breaks with U+2028; both become
    // plain line feeds.
    return document()->toRawText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

bool TextEditor::isComposing() const {
    // Uncommitted text lives in the layout of the cursor's block and not in the document, so
    // `text()` does not contain it.
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

QSize TextEditor::sizeHint() const {
    constexpr int kWidth = 200;
    return {kWidth, heightOf({}, font(), kWidth) * _minLines};
}

QSize TextEditor::minimumSizeHint() const {
    return {40, 0};
}

int TextEditor::heightForWidth(int width) const {
    const int line = heightOf({}, font(), width);
    // A layout may try widths other than the current one, and the live document's height holds
    // just for the width it is wrapped to.
    const bool laidOut = isVisible() && qRound(document()->textWidth()) == width;
    const int needed = laidOut ? qCeil(document()->size().height()) : heightOf(text(), font(), width);
    // With lines of 20 and limits of 2 and 5, a need of 130 gives 100 and a need of 20 gives 40.
    return std::max(line * _minLines, _maxLines > 0 ? std::min(needed, line * _maxLines) : needed);
}

void TextEditor::contextMenuEvent(QContextMenuEvent* event) {
    showEditMenu(this, event->globalPos());
}

} // namespace quorvia::ui
