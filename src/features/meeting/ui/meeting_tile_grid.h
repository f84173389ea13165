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
class MeetingTileGrid final : public QWidget {
public:
    explicit MeetingTileGrid(QWidget* parent = nullptr);

    /// `remoteUids` ascending. The engine may be null.
    void setParticipants(RtcEngine* engine, const QList<qint64>& remoteUids);

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] int _tileCount() const { return int(_order.size()) + 1; }
    void _arrange();

    MeetingTile* _own;
    QMap<qint64, MeetingTile*> _remote;
    QList<qint64> _order;
};

} // namespace quorvia
