#pragma once

#include "shared/components/kit/theme/icon.h"
#include "shared/components/kit/theme/text_style.h"

#include <QRect>
#include <QTextLayout>

#include <memory>

class QPainter;

/// The strokes that the kit's controls are made of, for widgets and rows that paint themselves.
namespace quorvia::ui {

/// A filled, rounded box with an optional hairline inside its edge. The radius is capped at a pill's.
void drawBox(QPainter& painter, const QRectF& box, QColor fill, qreal radius = 0, QColor outline = {});
/// A soft shadow that reaches `spread` pixels beyond the box.
void drawShadow(QPainter& painter, const QRectF& box, qreal radius, int spread);
void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius);
void drawCheckBox(QPainter& painter, const QRect& box, bool checked, bool enabled = true);
/// The ring as it stands at this moment; repaint to make it turn.
void drawSpinner(QPainter& painter, const QRectF& box, QColor color);

/// The text as one line of at most that width, cut with an ellipsis. Line breaks become blanks.
[[nodiscard]] QString fitLine(const QString& text, const TextStyle& style, int width);
/// Draws what fits, centred in the height of the box.
void drawLine(QPainter& painter, const QRect& box, const QString& text, const TextStyle& style,
              Qt::Alignment alignment = Qt::AlignLeft);

/// Nothing at 0, and "99+" from 100.
[[nodiscard]] QString badgeText(int count);
[[nodiscard]] QSize pillSize(const QString& text);
void drawPill(QPainter& painter, const QRect& box, const QString& text, QColor fill, QColor ink = color::kWhite);
[[nodiscard]] QSize tagSize(const QString& text);
void drawTag(QPainter& painter, const QRect& box, const QString& text, Tone tone);
void drawIconPlate(QPainter& painter, const QRect& box, Icon icon, Tone tone);
/// The same plate with a few characters, such as "12月", in place of the icon.
void drawTextPlate(QPainter& painter, const QRect& box, const QString& text, Tone tone);

/// Plain text, wrapped to a width and cut with an ellipsis after `maxLines` (0 for no limit).
class TextBlock {
public:
    TextBlock(const QString& text, const TextStyle& style, int width, int maxLines = 0,
              Qt::Alignment alignment = Qt::AlignLeft);

    /// The width of the longest line and the height of all.
    [[nodiscard]] QSize size() const { return _size; }
    [[nodiscard]] bool isElided() const { return !_elidedLine.isEmpty(); }
    void draw(QPainter& painter, QPoint topLeft) const;

private:
    std::shared_ptr<QTextLayout> _layout;
    TextStyle _style;
    Qt::Alignment _alignment;
    QString _elidedLine;
    QSize _size;
    int _width;
    int _wholeLines = 0;
};

} // namespace quorvia::ui
