#pragma once

#include <QRect>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace quorvia {

/// A message's wrapped text and its selection. Painting and hit testing read the one layout, in the row's coordinates.
class MessageText {
public:
    struct Selection {
        int anchor = 0;
        int cursor = 0;
    };

    MessageText(const QString& text, int maxWidth);

    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] QRect rect() const { return _rect; }
    void moveTo(QPoint topLeft) { _rect.moveTopLeft(topLeft); }
    /// The cursor position nearest to the point.
    [[nodiscard]] int positionAt(QPoint point) const;
    [[nodiscard]] QString selectedText() const;
    /// Selects the word, or the run of spaces or the sign, at the cursor position.
    void selectWordAt(int position);
    void draw(QPainter& painter) const;

    Selection selection;

private:
    QString _text;
    QTextLayout _layout;
    QRect _rect;
};

} // namespace quorvia
