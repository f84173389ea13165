/*
 * Finds where a keyword occurs in a text and paints wrapped text with such ranges emphasised. The
 * positions from `keywordRanges` fit the `marks` of a `HighlightedBlock`, whose constructor does
 * the whole layout once and stores the size and whether text was left over. `draw` relies on those
 * stored results and lays nothing out again.
 */
#include "features/chat/ui/side/highlighted_text.h"

#include <QPainter>

#include <cmath>

namespace quorvia {
namespace {

const ui::TextStyle kPlain = ui::type::kSecondary;
const QString kEllipsis = u"…"_s;

int lineHeight() {
    return int(std::lround(kPlain.size * 1.4));
}

} // namespace

QList<TextRange> keywordRanges(const QString& text, const QString& keyword) {
    QList<TextRange> ranges;
    // An empty keyword would match at 0 and advance by 0, so the loop below would never end.
    if (keyword.isEmpty()) {
        return ranges;
    }
    // Case-insensitive matching folds each code unit alone, so a match is as long as the keyword.
    for (qsizetype at = text.indexOf(keyword, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(keyword, at + keyword.size(), Qt::CaseInsensitive)) {
        // The search resumes behind the match: "aa" in "aaaa" gives {0, 2} and {2, 2}, not {1, 2}.
        ranges.append({at, keyword.size()});
    }
    return ranges;
}

HighlightedBlock::HighlightedBlock(const QString& text, const QList<TextRange>& marks, int width, int maxLines)
    : _layout(std::make_shared<QTextLayout>(text, kPlain.font())) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout->setTextOption(option);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::DemiBold);
    marked.setForeground(ui::color::kText);
    marked.setBackground(ui::color::kAmberBand);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& mark : marks) {
        formats.append({.start = int(mark.start), .length = int(mark.length), .format = marked});
    }
    // Set before the lines are made, because the bolder marks are wider and shift the line breaks.
    _layout->setFormats(formats);

    const int step = lineHeight();
    int lines = 0;
    _layout->beginLayout();
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        line.setLineWidth(width);
        // Rows are a fixed step apart, with the line centred in its row: a 16 px line in an 18 px
        // step starts 1 px down.
        line.setPosition({0, qreal(lines * step + (step - line.height()) / 2)});
        if (++lines == maxLines) {
            _elided = line.textStart() + line.textLength() < text.size();
            break;
        }
    }
    _layout->endLayout();
    _size = {width, lines * step};
}

void HighlightedBlock::draw(QPainter& painter, QPoint topLeft) const {
    painter.save();
    painter.setPen(kPlain.color);
    if (!_elided) {
        _layout->draw(&painter, topLeft);
        painter.restore();
        return;
    }
    const QFontMetrics metrics(kPlain.font());
    const int room = _size.width() - metrics.horizontalAdvance(kEllipsis);
    const int lastTop = _size.height() - lineHeight();
    // Clips the last row short by the ellipsis: at width 200 and an ellipsis of 12, its text stops
    // at 188.
    painter.setClipRegion(QRegion(QRect(topLeft, QSize(_size.width(), lastTop))) +
                          QRegion(QRect(topLeft + QPoint(0, lastTop), QSize(room, lineHeight()))));
    _layout->draw(&painter, topLeft);
    // The ellipsis may lie in the strip just clipped away, so clipping has to end first.
    painter.setClipping(false);
    const QTextLine last = _layout->lineAt(_layout->lineCount() - 1);
    const int x = std::min(int(last.naturalTextWidth()), room);
    painter.drawText(QRect(topLeft + QPoint(x, lastTop), QSize(_size.width() - x, lineHeight())),
                     Qt::AlignLeft | Qt::AlignVCenter, kEllipsis);
    painter.restore();
}

} // namespace quorvia
