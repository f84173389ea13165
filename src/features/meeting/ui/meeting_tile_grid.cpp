/*
 * Keeps one tile per participant and places the tiles in a centred grid. `setParticipants` matches
 * the tiles to the uid list, records it in `_order` and calls `_arrange`. `_tileSize` is the one
 * source of sizes for both `heightForWidth` and `_arrange`, so the height asked of the layout
 * agrees with where the tiles land. A resize of the grid or of the view that holds it arranges the
 * tiles again.
 */
#include "features/meeting/ui/meeting_tile_grid.h"

#include "features/chat/data/call/rtc_engine.h"
#include "features/chat/ui/call/rtc_video_view.h"
#include "shared/components/kit/kit.h"

#include <QPainter>

namespace quorvia {
namespace {

constexpr int kGap = 8;
constexpr int kRadius = 10;
// Width over height: a tile 240 wide is 177 high, rounded down.
constexpr double kAspectRatio = 1.35;
/// Below this width the tiles stop shrinking to fit the view, and the grid scrolls.
constexpr int kSmallestTileWidth = 240;
constexpr QColor kTileGround = ui::rgb(0x17191D);
constexpr QColor kLabelGround = ui::rgb(0x000000, 55);

} // namespace

/// One participant's video on a dark ground, with a label at its lower left.
class MeetingTile final : public QWidget {
public:
    MeetingTile(QWidget* parent) : QWidget(parent), _video(new RtcVideoView(kRadius, this)) {
        _label = ui::label(QString(), ui::type::kCaption.in(ui::color::kWhite), {.lines = 1});
        _badge = ui::surface(_label, {.fill = kLabelGround, .radius = 6, .padding = {8, 3}});
        // As a child of the tile the badge is placed in the tile's coordinates and deleted along
        // with it.
        _badge->setParent(this);
    }

    // Hides `QWidget::show`, hence the qualified call at the end. That call is needed because a
    // child added to a visible parent starts hidden. The badge is placed anew since its width
    // follows the text.
    void show(RtcEngine* engine, qint64 uid, const QString& label) {
        _video->setSource(engine, uid);
        _label->setText(label);
        setAccessibleName(label);
        _placeBadge();
        QWidget::show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kTileGround);
        painter.drawRoundedRect(rect(), kRadius, kRadius);
    }

    void resizeEvent(QResizeEvent*) override {
        _video->setGeometry(rect());
        _placeBadge();
    }

private:
    // Leaves 10 pixels at either side and 8 below: in a tile 240 wide the badge gets at most 220.
    // Raising it keeps it above the video.
    void _placeBadge() {
        const QSize size = _badge->sizeHint().boundedTo(QSize(width() - 20, _badge->sizeHint().height()));
        _badge->setGeometry(10, height() - 8 - size.height(), size.width(), size.height());
        _badge->raise();
    }

    RtcVideoView* _video;
    ui::Label* _label;
    QWidget* _badge;
};

MeetingTileGrid::MeetingTileGrid(QWidget* parent) : QWidget(parent), _own(new MeetingTile(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MeetingTileGrid::setParticipants(RtcEngine* engine, const QList<qint64>& remoteUids) {
    for (auto tile = _remote.begin(); tile != _remote.end();) {
        if (remoteUids.contains(tile.key())) {
            ++tile;
        } else {
            delete tile.value();
            tile = _remote.erase(tile);
        }
    }
    _own->show(engine, RtcEngine::kLocalUid, u"我"_s);
    // The label is the place in the order, so it moves on when someone before leaves.
    for (qsizetype at = 0; at < remoteUids.size(); ++at) {
        // The lookup inserts a null entry for a new uid, and the reference lets the new tile be
        // stored in it.
        MeetingTile*& tile = _remote[remoteUids[at]];
        if (!tile) {
            tile = new MeetingTile(this);
        }
        tile->show(engine, remoteUids[at], u"成员 "_s + QString::number(at + 1));
    }
    // Columns and rows depend only on the number of tiles, so one participant replacing another
    // needs no new size, only a new arrangement. `_order` must be set before `updateGeometry`,
    // because the tile count is read from it.
    const bool reshaped = _order.size() != remoteUids.size();
    _order = remoteUids;
    if (reshaped) {
        updateGeometry();
    }
    _arrange();
}

// An earlier view is let go first, so that only the present one triggers a new layout.
void MeetingTileGrid::fitInto(QWidget* view) {
    if (_view) {
        _view->removeEventFilter(this);
    }
    _view = view;
    _view->installEventFilter(this);
    updateGeometry();
}

bool MeetingTileGrid::eventFilter(QObject* watched, QEvent* event) {
    // A change of the view's height alone can change the tile size while the grid's own width
    // stays the same. The event is passed on, not consumed.
    if (watched == _view && event->type() == QEvent::Resize) {
        updateGeometry();
        _arrange();
    }
    return QWidget::eventFilter(watched, event);
}

int MeetingTileGrid::columnCount() const {
    return _tileCount() <= 2 ? 1 : 2;
}

int MeetingTileGrid::_rowCount() const {
    const int columns = columnCount();
    // Rounds up: 5 tiles in 2 columns give (5 + 1) / 2 = 3 rows.
    return (_tileCount() + columns - 1) / columns;
}

// Takes the smaller of the column's width and the width at which all rows fit the view. Three
// tiles at width 800 in a view 400 high: the column gives 388, the rows (400 - 24) * 1.35 / 2 =
// 253, so tiles are 253 by 187. In a view 200 high the rows would give 118, so 240 is used and the
// grid scrolls.
QSize MeetingTileGrid::_tileSize(int width) const {
    const int columns = columnCount();
    const int rows = _rowCount();
    int tileWidth = std::max(0, (width - kGap * (columns + 1)) / columns);
    if (_view && _view->height() > 0) {
        const int fitting = int((_view->height() - kGap * (rows + 1)) * kAspectRatio / rows);
        tileWidth = std::min(tileWidth, std::max(fitting, kSmallestTileWidth));
    }
    return {tileWidth, int(tileWidth / kAspectRatio)};
}

// In that first example 2 * 187 + 8 * 3 = 398, just within the view's 400.
int MeetingTileGrid::heightForWidth(int width) const {
    const int rows = _rowCount();
    return rows * _tileSize(width).height() + kGap * (rows + 1);
}

QSize MeetingTileGrid::sizeHint() const {
    return {480, heightForWidth(480)};
}

void MeetingTileGrid::resizeEvent(QResizeEvent*) {
    _arrange();
}

// Centres the block of tiles, but never closer than one gap to the left or top edge. With 800 by
// 400 and tiles of 253 by 187, the first stands at 143, 9 and the second column starts at 404.
void MeetingTileGrid::_arrange() {
    const int columns = columnCount();
    const QSize tile = _tileSize(width());
    const int left = std::max(kGap, (width() - columns * tile.width() - (columns - 1) * kGap) / 2);
    const int top = std::max(kGap, (height() - heightForWidth(width())) / 2 + kGap);
    QList<MeetingTile*> tiles{_own};
    for (const qint64 uid : _order) {
        tiles.append(_remote.value(uid));
    }
    for (qsizetype at = 0; at < tiles.size(); ++at) {
        const int column = int(at % columns);
        const int row = int(at / columns);
        tiles[at]->setGeometry(left + column * (tile.width() + kGap), top + row * (tile.height() + kGap), tile.width(),
                               tile.height());
    }
}

} // namespace quorvia
