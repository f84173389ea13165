#include "shared/components/kit/theme/painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <chrono>

namespace quorvia::ui {
namespace {

constexpr TextStyle kPillText{11, 600, color::kWhite};

/// The baseline that centres the font in a line of that height, on a whole pixel.
int baselineIn(int height, const QFont& font) {
    const QFontMetricsF metrics(font);
    return qRound((height - metrics.height()) / 2 + metrics.ascent() - 0.25);
}

qreal indentFor(Qt::Alignment alignment, qreal freeWidth) {
    if (alignment & Qt::AlignHCenter) {
        return qRound(freeWidth / 2);
    }
    return alignment & Qt::AlignRight ? freeWidth : 0;
}

} // namespace

void drawBox(QPainter& painter, const QRectF& box, QColor fill, qreal radius, QColor outline) {
    radius = std::min({radius, box.width() / 2, box.height() / 2});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    if (fill.isValid() && fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (outline.isValid()) {
        const qreal inner = std::max(0.0, radius - 0.5);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    }
    painter.restore();
}

void drawShadow(QPainter& painter, const QRectF& box, qreal radius, int spread) {
    // Faint layers, closer together towards the box, add up to a soft edge.
    constexpr int kLayers = 10;
    const qreal drop = spread / 4.0;
    for (int layer = 1; layer <= kLayers; ++layer) {
        const qreal reach = (spread - drop) * qPow(qreal(layer) / kLayers, 1.5);
        drawBox(painter, box.translated(0, drop * layer / kLayers).adjusted(-reach, -reach, reach, reach),
                QColor(14, 20, 25, layer < kLayers / 2 ? 3 : 2), radius + reach);
    }
}

void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius) {
    radius = std::max(0.0, std::min({radius, box.width() / 2, box.height() / 2}) - 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color::kAccentText, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void drawCheckBox(QPainter& painter, const QRect& box, bool checked, bool enabled) {
    if (!checked) {
        drawBox(painter, box, enabled ? color::kSurface : color::kFill, 5,
                enabled ? color::kDisabledText : color::kOutline);
        return;
    }
    drawBox(painter, box, enabled ? color::kAccent : color::kAccentDisabled, 5);
    const auto at = [&box](qreal x, qreal y) { return QPointF(box.x() + x * box.width(), box.y() + y * box.height()); };
    const std::array tick{at(0.27, 0.52), at(0.44, 0.68), at(0.74, 0.34)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(enabled ? color::kOnAccent : color::kWhite, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(tick.data(), int(tick.size()));
    painter.restore();
}

void drawSpinner(QPainter& painter, const QRectF& box, QColor color) {
    constexpr std::chrono::milliseconds kTurn(900);
    const auto phase = std::chrono::steady_clock::now().time_since_epoch() % kTurn;
    const qreal stroke = box.width() > 24 ? 3 : 2;
    const QRectF ring = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(color, 22), stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -int(phase * 360 * 16 / kTurn), 110 * 16);
    painter.restore();
}

QString fitLine(const QString& text, const TextStyle& style, int width) {
    // No more characters can show than there are pixels, however long the text is.
    QString line = leftCodePoints(text, std::max(width, 1));
    for (QChar& character : line) {
        if (character < u' ' || character == QChar::LineSeparator || character == QChar::ParagraphSeparator) {
            character = u' ';
        }
    }
    const QFontMetricsF metrics(style.font());
    return metrics.horizontalAdvance(line) <= width ? line : metrics.elidedText(line, Qt::ElideRight, width);
}

void drawLine(QPainter& painter, const QRect& box, const QString& text, const TextStyle& style,
              Qt::Alignment alignment) {
    const QFont font = style.font();
    const QString line = fitLine(text, style, box.width());
    const qreal indent = alignment & Qt::AlignLeft ? 0 : indentFor(alignment, box.width() - style.widthOf(line));
    painter.setFont(font);
    painter.setPen(style.color);
    painter.drawText(QPointF(box.x() + indent, box.y() + baselineIn(box.height(), font)), line);
}

QString badgeText(int count) {
    if (count <= 0) {
        return {};
    }
    return count > 99 ? u"99+"_s : QString::number(count);
}

QSize pillSize(const QString& text) {
    constexpr int kHeight = 18;
    return {std::max(kHeight, kPillText.widthOf(text) + 10), kHeight};
}

void drawPill(QPainter& painter, const QRect& box, const QString& text, QColor fill, QColor ink) {
    drawBox(painter, box, fill, box.height());
    drawLine(painter, box, text, kPillText.in(ink), Qt::AlignHCenter);
}

QSize tagSize(const QString& text) {
    return {type::kCaption.widthOf(text) + 12, 20};
}

void drawTag(QPainter& painter, const QRect& box, const QString& text, Tone tone) {
    const ToneColors colors = colorsOf(tone);
    drawBox(painter, box, colors.soft, 5);
    drawLine(painter, box.adjusted(6, 0, -6, 0), text, type::kCaption.in(colors.text), Qt::AlignHCenter);
}

void drawIconPlate(QPainter& painter, const QRect& box, Icon icon, Tone tone) {
    const ToneColors colors = colorsOf(tone);
    const int inset = box.width() / 4;
    drawBox(painter, box, colors.soft, box.width() * 0.28);
    drawIcon(painter, box.adjusted(inset, inset, -inset, -inset), icon, colors.text);
}

void drawTextPlate(QPainter& painter, const QRect& box, const QString& text, Tone tone) {
    const ToneColors colors = colorsOf(tone);
    drawBox(painter, box, colors.soft, box.width() * 0.28);
    drawLine(painter, box.adjusted(2, 0, -2, 0), text, type::kSecondary.bold().in(colors.text), Qt::AlignHCenter);
}

TextBlock::TextBlock(const QString& text, const TextStyle& style, int width, int maxLines, Qt::Alignment alignment)
    : _style(style), _alignment(alignment), _width(width) {
    QString plain = text;
    plain.remove(u'\r').replace(u'\n', QChar::LineSeparator);
    const QFont font = style.font();
    _layout = std::make_shared<QTextLayout>(plain, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout->setTextOption(option);
    _layout->setCacheEnabled(true);

    const int baseline = baselineIn(style.lineHeight(), font);
    int longest = 0;
    _layout->beginLayout();
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        line.setLineWidth(std::max(width, 1));
        const bool isLast = _wholeLines + 1 == maxLines;
        if (isLast && line.textStart() + line.textLength() < plain.size()) {
            const QString rest = plain.mid(line.textStart()).section(QChar::LineSeparator, 0, 0);
            _elidedLine = fitLine(rest + u'…', style, width);
            longest = std::max(longest, style.widthOf(_elidedLine));
            break;
        }
        line.setPosition({indentFor(alignment, width - line.naturalTextWidth()),
                          _wholeLines * style.lineHeight() + baseline - line.ascent()});
        longest = std::max(longest, qCeil(line.naturalTextWidth()));
        if (++_wholeLines == maxLines) {
            break;
        }
    }
    _layout->endLayout();
    _size = {longest, std::max(1, _wholeLines + (isElided() ? 1 : 0)) * style.lineHeight()};
}

void TextBlock::draw(QPainter& painter, QPoint topLeft) const {
    painter.setPen(_style.color);
    for (int line = 0; line < _wholeLines; ++line) {
        _layout->lineAt(line).draw(&painter, topLeft);
    }
    if (isElided()) {
        const int height = _style.lineHeight();
        drawLine(painter, {topLeft.x(), topLeft.y() + _wholeLines * height, _width, height}, _elidedLine, _style,
                 _alignment);
    }
}

} // namespace quorvia::ui
