#pragma once

#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/list/list_row.h"

#include <QBasicTimer>

#include <memory>
#include <optional>

namespace quorvia::ui {

class RowStore;

struct ListOptions {
    /// The accessible name.
    Text name;
    /// Asked at every sync. Leave it out to call `setRows` yourself.
    std::function<ListRows()> rows;
    /// The height of a row that sets none, and the estimate for rows not laid out yet.
    int rowHeight = 56;
    /// These scroll with the rows.
    QWidget* header = nullptr;
    QWidget* footer = nullptr;
    /// Stands in place of the rows while there are none, in the middle of the room between the header and the
    /// footer, and scrolls with them so that an empty list can still be pulled to refresh.
    QWidget* empty = nullptr;
    /// The share of the list's height that the empty view's room takes, header and footer included.
    qreal emptyShare = 1;
    /// Centres rows of at most this width in a wider list; 0 for no cap.
    int maxWidth = 0;
    /// Starts at the end and stays there while it is there, as a history does.
    bool followsEnd = false;
    ScrollOptions scroll;
};

/// A list of any length whose work follows the visible rows. The arrow keys walk rows and their regions.
class PaintedList : public Scroller, public PaintedContent {
    Q_OBJECT

public:
    explicit PaintedList(ListOptions options);
    ~PaintedList() override;

    /// Keeps the rows in view where they are, and repaints those that changed.
    void setRows(ListRows rows);
    /// Lays the row out again.
    void invalidateRow(const QString& key);

    [[nodiscard]] int rowCount() const;
    [[nodiscard]] QStringList visibleKeys() const;
    /// In the list's coordinates; null for an unknown key.
    [[nodiscard]] QRect rowRect(const QString& key) const;
    /// `Align::Fill` scrolls as little as shows the row. Answers whether there is such a row.
    bool scrollToRow(const QString& key, Align align = Align::Fill);

    /// The row's layout while it is laid out, as it is in view; else null.
    [[nodiscard]] const RowLayout* rowLayout(const QString& key) const;
    /// Taps the row, or one of its regions, as Enter would; or opens its menu, as the menu key would.
    void activate(const QString& key, int region = -1);
    void openMenu(const QString& key, int region = -1);

    /// Whether a row in view moves, so that the list repaints it frame after frame.
    [[nodiscard]] bool isTicking() const { return _animation.isActive(); }

    [[nodiscard]] std::vector<PaintedItem> paintedItems() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void arrange() override;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// A row, and one of its regions or -1.
    struct Spot {
        QString key;
        int region = -1;

        friend bool operator==(const Spot&, const Spot&) = default;
    };
    /// The row that stays in place, and its distance from the view's top.
    struct Anchor {
        int index = -1;
        int y = 0;
        bool atEnd = false;
    };

    static void _exposeToAssistiveTechnology();
    [[nodiscard]] Anchor _anchor() const;
    void _settle(Anchor anchor);
    void _layOut(int index);
    void _measureEnds();
    void _repaintChanges();
    [[nodiscard]] int _contentLength() const;
    [[nodiscard]] QRect _rectOf(int index) const;
    [[nodiscard]] std::pair<int, int> _visibleRange() const;
    void _paintRow(QPainter& painter, int index);

    [[nodiscard]] std::optional<Spot> _spotAt(QPoint point) const;
    [[nodiscard]] const RowLayout* _layoutOf(const std::optional<Spot>& spot) const;
    [[nodiscard]] Gestures _gesturesOf(const std::optional<Spot>& spot) const;
    void _move(std::optional<Spot>& marker, std::optional<Spot> spot);
    void _stepRow(int step);
    void _stepRegion(int step);

    ListOptions _options;
    std::unique_ptr<RowStore> _store;
    GestureTracker _tracker{this};
    QBasicTimer _animation;
    std::optional<Spot> _hovered;
    std::optional<Spot> _pressed;
    std::optional<Spot> _current;
    /// The rows in view when they were last placed, each with the serial number of its layout.
    std::vector<std::pair<QRect, quint64>> _shown;
    int _rowWidth = 0;
    int _headerHeight = 0;
    int _footerHeight = 0;
    int _emptyHeight = 0;
    int _settledOffset = 0;
    /// Where the rows were kept while a header grew above them under the pointer.
    std::optional<int> _heldOffset;
    bool _atEnd = true;
};

inline PaintedList* paintedList(ListOptions options) {
    return new PaintedList(std::move(options));
}

} // namespace quorvia::ui
