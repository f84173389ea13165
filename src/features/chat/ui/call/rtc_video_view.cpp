/*
 * Paints the latest frame of one uid, which it fetches from the engine whenever the engine reports
 * a change for that uid. `setSource()` moves the connections to the new engine, and `_takeFrame()`
 * is the one place that replaces the picture and asks for a repaint.
 */
#include "features/chat/ui/call/rtc_video_view.h"

#include "features/chat/data/call/rtc_engine.h"

#include <QPainter>

#include <algorithm>

namespace quorvia {

RtcVideoView::RtcVideoView(int cornerRadius, QWidget* parent) : QWidget(parent), _cornerRadius(cornerRadius) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize RtcVideoView::sizeHint() const {
    return {160, 120};
}

void RtcVideoView::setSource(RtcEngine* engine, qint64 uid) {
    if (engine == _engine && uid == _uid) {
        return;
    }
    // Otherwise the old engine would go on triggering this view, and each change of uid on one
    // engine would add another connection.
    if (_engine) {
        _engine->disconnect(this);
    }
    _engine = engine;
    _uid = uid;
    if (engine) {
        connect(engine, &RtcEngine::videoFrameChanged, this, [this](qint64 changed) {
            if (changed == _uid) {
                _takeFrame();
            }
        });
        // The `QPointer` is already null when `destroyed` arrives, so this clears the picture.
        connect(engine, &QObject::destroyed, this, &RtcVideoView::_takeFrame);
    }
    _takeFrame();
}

void RtcVideoView::paintEvent(QPaintEvent*) {
    if (_frame.isNull()) {
        return;
    }
    // The larger ratio fills the widget: 160x120 in 112x160 scales by 1.33 to 213x160, with about
    // 51 pixels cut on either side.
    const qreal scale = std::max(qreal(width()) / _frame.width(), qreal(height()) / _frame.height());
    QBrush picture(_frame);
    picture.setTransform(
        QTransform::fromTranslate((width() - scale * _frame.width()) / 2, (height() - scale * _frame.height()) / 2)
            .scale(scale, scale));

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture);
    painter.drawRoundedRect(rect(), _cornerRadius, _cornerRadius);
}

void RtcVideoView::_takeFrame() {
    _frame = _engine ? _engine->videoFrame(_uid) : QImage();
    update();
}

} // namespace quorvia
