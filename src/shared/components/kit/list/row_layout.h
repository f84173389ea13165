#pragma once

#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/list/painted_content.h"
#include "shared/components/kit/theme/icon.h"
#include "shared/components/kit/theme/text_style.h"

#include <optional>
#include <vector>

namespace quorvia::ui {

using Painter = std::function<void(QPainter&, const QRect&)>;

/// The usual row: a check box, a picture or an icon, two lines of text, and a note at the right.
struct RowTile {
    std::optional<bool> checked;
    Icon icon;
    /// Paints a square of `leadingSize`, in place of the icon.
    Painter leading;
    /// What the leading picture is found and read out by, when it shows a text.
    QString leadingName;
    int leadingSize = 40;
    QString title;
    /// Follows the title.
    QString tag;
    Tone tagTone = Tone::Accent;
    QString subtitle;
    QString value;
    bool chevron = false;
    bool enabled = true;
    /// Room kept free at the right, for the caller's buttons.
    int trailingWidth = 0;
};

/// What one painted row shows and where it reacts, in the row's own coordinates. It is filled once and cached;
/// painting, hit testing and finding by name all read it.
class RowLayout {
public:
    /// A part of the row with gestures of its own.
    struct Region {
        QRect rect;
        Gestures gestures;
        QString toolTip;
        int radius = 8;
        /// What it is found and read out by; `region` fills it in.
        QString name;
    };

    RowLayout(int width, int height, Action repaint);

    [[nodiscard]] int width() const { return _size.width(); }
    [[nodiscard]] int height() const { return _size.height(); }
    [[nodiscard]] QRect rect() const { return {{}, _size}; }
    void setHeight(int height) { _size.setHeight(height); }
    void setBackground(QColor color) { _background = color; }
    /// A hairline along the bottom, from `indent` to where the content ends.
    void setDivider(int indent) { _dividerIndent = indent; }
    /// For the whole row, which then lights up under the pointer unless `highlight` is off.
    void setGestures(Gestures gestures, bool highlight = true);
    /// Repaints this row. Safe to keep and call later, as when a picture has arrived.
    [[nodiscard]] const Action& repainter() const { return _repaint; }

    /// These answer the rectangle they took. An alignment places them across the box, always centred in its height.
    QRect text(const QRect& box, const QString& text, const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft);
    QRect pill(const QRect& box, const QString& text, QColor fill, Qt::Alignment alignment = Qt::AlignRight);
    QRect tag(const QRect& box, const QString& text, Tone tone, Qt::Alignment alignment = Qt::AlignLeft);
    /// A small tonal button, disabled without an action.
    QRect button(const QRect& box, const QString& label, Action onPress, Tone tone = Tone::Accent,
                 Qt::Alignment alignment = Qt::AlignRight);
    /// Wrapped text; `maxLines` 0 for no limit.
    QRect paragraph(QPoint topLeft, int width, const QString& text, const TextStyle& style, int maxLines = 0);

    void box(const QRect& box, QColor fill, int radius = 0, QColor outline = {});
    void icon(const QRect& box, Icon icon, QColor color);
    /// Disabled without an action.
    void iconButton(const QRect& box, Icon icon, const QString& toolTip, Action onPress);
    void checkBox(const QRect& box, const QString& name, bool checked, bool enabled = true);
    void spinner(const QRect& box);
    /// Has the list repaint the row frame after frame for as long as `running` answers true, as a picture that is
    /// on its way does. The list's one ticker stops when no row in view needs it.
    void animateWhile(std::function<bool()> running);
    /// Anything else. The name, if any, is what the picture can be found by.
    void paint(const QRect& box, Painter painter, const QString& name = {});
    /// A later region lies above an earlier one. Gestures that it lacks fall to the row.
    void region(const QString& name, Region region);

    /// Lays out the whole row and sets its height. Answers the room kept at the right.
    QRect tile(const RowTile& tile);
    /// A low, grey row with a group's title.
    void sectionHeader(const QString& title);

    /// `veil` is the pointer's state over the row as a whole.
    void draw(QPainter& painter, QColor veil) const;
    [[nodiscard]] const Gestures& gestures() const { return _gestures; }
    [[nodiscard]] const std::vector<Region>& regions() const { return _regions; }
    /// The index of the topmost region at the point, or -1.
    [[nodiscard]] int regionAt(QPoint point) const;
    [[nodiscard]] const std::vector<PaintedItem>& items() const { return _items; }
    [[nodiscard]] bool isAnimated() const;

private:
    void _addTileTexts(const RowTile& tile, const QRect& room);

    QSize _size;
    Action _repaint;
    QColor _background;
    std::optional<int> _dividerIndent;
    Gestures _gestures;
    std::vector<std::pair<QRect, Painter>> _strokes;
    std::vector<Region> _regions;
    std::vector<PaintedItem> _items;
    bool _highlights = false;
    bool _animated = false;
    std::vector<std::function<bool()>> _animatedWhile;
};

} // namespace quorvia::ui
