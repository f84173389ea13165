#include "shared/components/image/zoomable_image.h"

#include "base/text.h"
#include "shared/components/kit/theme/painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvia {
namespace {

constexpr qreal kMaxScale = 4;
constexpr qreal kScalePerNotch = 1.2;

} // namespace

ZoomableImage::ZoomableImage(const KivMediaImageProvider& source, Options options)
    : _options(std::move(options)),
      _loader({.fit = ImageFit::contain, .fullSize = true, .retries = true}, [this] { update(); }) {
    _loader.setSource(source);
    setAccessibleName(u"图片"_s);
}

void ZoomableImage::setSource(const KivMediaImageProvider& source) {
    if (_loader.setSource(source)) {
        _loader.clearPicture();
        _scale = 1;
        _offset = {};
        update();
    }
}

void ZoomableImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::drawBox(painter, rect(), _options.background, 8);
    QRectF box(QPointF(), QSizeF(size()) * _scale);
    box.moveCenter(QRectF(rect()).center() + _offset);
    if (!_loader.draw(painter, box.toRect())) {
        const bool dark = _options.background.lightnessF() < 0.5;
        ui::drawLine(painter, rect(), _loader.hasFailed() ? _options.failureText : u"加载中"_s,
                     dark ? ui::type::kSecondary.in(ui::color::kWhite) : ui::type::kSecondary, Qt::AlignHCenter);
    }
}

void ZoomableImage::wheelEvent(QWheelEvent* event) {
    const qreal notches = event->angleDelta().y() / qreal(QWheelEvent::DefaultDeltasPerStep);
    const qreal scale = std::clamp(_scale * std::pow(kScalePerNotch, notches), _options.minScale, kMaxScale);
    const QPointF pointer = event->position() - QRectF(rect()).center();
    const QPointF offset = pointer + (_offset - pointer) * (scale / _scale);
    _scale = scale;
    _moveTo(offset);
}

void ZoomableImage::mousePressEvent(QMouseEvent* event) {
    _grip = event->position() - _offset;
    _tracker.press(*event, {.onLongPress = _options.onLongPress});
}

void ZoomableImage::mouseMoveEvent(QMouseEvent* event) {
    _tracker.move(*event);
    _moveTo(event->position() - _grip);
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent* event) {
    _tracker.release(*event);
}

void ZoomableImage::_moveTo(QPointF offset) {
    const QSizeF slack = QSizeF(size()) * std::max<qreal>(0, _scale - 1) / 2;
    _offset = {std::clamp(offset.x(), -slack.width(), slack.width()),
               std::clamp(offset.y(), -slack.height(), slack.height())};
    update();
}

} // namespace quorvia
