#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

namespace quorvia {

class RtcEngine;
class MeetingTile;

/// The video tiles of a meeting: the user's own first, then the others by ascending uid, in one column for up to
/// two tiles and in two beyond. A participant keeps the same tile while present, so its video does not flicker
/// when others come or go.
///
/// Tiles are as wide as their column, but no taller than lets every row show in the view that holds the grid, down
/// to a smallest size below which the grid scrolls. Narrower tiles stand in the middle.
class MeetingTileGrid final : public QWidget {
public:
    explicit MeetingTileGrid(QWidget* parent = nullptr);

    /// `remoteUids` ascending. The engine may be null.
    void setParticipants(RtcEngine* engine, const QList<qint64>& remoteUids);
    /// The view whose height the rows should fit in, as the scroller that holds the grid.
    void fitInto(QWidget* view);

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int _tileCount() const { return int(_order.size()) + 1; }
    [[nodiscard]] int _rowCount() const;
    /// For a grid of that width.
    [[nodiscard]] QSize _tileSize(int width) const;
    void _arrange();

    MeetingTile* _own;
    QMap<qint64, MeetingTile*> _remote;
    QList<qint64> _order;
    QPointer<QWidget> _view;
};

} // namespace quorvia
