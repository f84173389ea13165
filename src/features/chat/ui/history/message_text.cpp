/*
 * Wraps a message's text once, then answers hit tests and paints from that layout. The constructor
 * fixes the line breaks and the size; moveTo only shifts the rectangle, from which positionAt and
 * draw take their origin, so the text has to be moved into place before either is used. Selection
 * ends are indexes into _text and may stand in either order.
 */
#include "features/chat/ui/history/message_text.h"

#include "shared/components/kit/theme/text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QtMath>

#include <algorithm>
#include <cstdlib>

namespace quorvia {
namespace {

constexpr ui::TextStyle kStyle = ui::type::kRowTitle;
constexpr int kLineHeight = kStyle.lineHeight();

} // namespace

MessageText::MessageText(const QString& text, int maxWidth) : _text(QString(text).remove(u'\r')) {
    // Replaces one character by one, so that layout positions remain valid indexes into _text.
    // Carriage returns are gone from both.
    _layout.setText(QString(_text).replace(u'\n', QChar::LineSeparator));
    _layout.setFont(kStyle.font());
    _layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout.setTextOption(option);

    // One baseline for every line, whichever fallback fonts it uses.
    const QFontMetricsF metrics(_layout.font());
    // With a line height of 22, ascent 15 and descent 5 the baseline is at 16. A line whose
    // fallback font has ascent 18 then starts at -2 and still rests on 16.
    const qreal baseline = qRound((kLineHeight + metrics.ascent() - metrics.descent()) / 2);
    QSize size(0, 0);
    _layout.beginLayout();
    for (QTextLine line = _layout.createLine(); line.isValid(); line = _layout.createLine()) {
        line.setLineWidth(std::max(maxWidth, 1));
        line.setPosition({0, size.height() + baseline - line.ascent()});
        size = {std::max(size.width(), qCeil(line.naturalTextWidth())), size.height() + kLineHeight};
    }
    _layout.endLayout();
    _rect.setSize(size);
}

int MessageText::positionAt(QPoint point) const {
    if (point.y() < _rect.top()) {
        return 0;
    }
    if (point.y() > _rect.bottom()) {
        return int(_text.size());
    }
    return _layout.lineAt((point.y() - _rect.top()) / kLineHeight).xToCursor(point.x() - _rect.left());
}

QString MessageText::selectedText() const {
    return _text.mid(std::min(selection.anchor, selection.cursor), std::abs(selection.cursor - selection.anchor));
}

void MessageText::selectWordAt(int position) {
    const auto size = int(_text.size());
    position = std::clamp(position, 0, size);
    // In "hello world", position 8 searches back from 9 to 6 and then on to 11, selecting "world".
    // Empty text has no boundary, and the answer -1 becomes an empty selection.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, _text);
    // The word that the position lies in, or else the one that ends there.
    finder.setPosition(position == size ? position : position + 1);
    const int start = int(finder.toPreviousBoundary());
    finder.setPosition(std::max(start, 0));
    const int end = int(finder.toNextBoundary());
    selection = {std::max(start, 0), end < 0 ? size : end};
}

void MessageText::draw(QPainter& painter) const {
    QList<QTextLayout::FormatRange> marked;
    if (selection.anchor != selection.cursor) {
        QTextCharFormat format;
        format.setBackground(ui::withOpacity(ui::color::kBlue, 30));
        marked.append(
            {std::min(selection.anchor, selection.cursor), std::abs(selection.cursor - selection.anchor), format});
    }
    painter.setPen(kStyle.color);
    _layout.draw(&painter, _rect.topLeft(), marked);
}

} // namespace quorvia
