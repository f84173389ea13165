/*
 * Shows an image that can be zoomed, dragged and swiped, and slides from one image to another. The
 * view is a scale and an offset of the image's centre from the widget's; the wheel and the mouse
 * change them, the offset is bounded on the way, and painting turns both into the box to draw.
 * During a slide a snapshot of the old page is painted beside the live image, while a coroutine
 * asks for repaints until the time is up.
 */
#include "shared/components/image/zoomable_image.h"

#include "base/text.h"
#include "shared/components/kit/theme/painting.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvia {
namespace {

constexpr qreal kMaxScale = 4;
// From a scale of 1, seven notches give about 3.58 and the eighth stops at the limit of 4.
constexpr qreal kScalePerNotch = 1.2;
constexpr std::chrono::milliseconds kFrame{16};
/// A sideways drag of so many pixels over a fitted image turns the page.
constexpr int kSwipeDistance = 60;

} // namespace

ZoomableImage::ZoomableImage(const KivMediaImageProvider& source, Options options)
    : _options(std::move(options)),
      _loader({.fit = ImageFit::contain, .fullSize = true, .retries = true}, [this] { update(); }) {
    _loader.setSource(source);
    setAccessibleName(u"图片"_s);
}

void ZoomableImage::setSource(const KivMediaImageProvider& source) {
    // The same source again leaves the zoom and the position as they are.
    if (_loader.setSource(source)) {
        _loader.clearPicture();
        _scale = 1;
        _offset = {};
        update();
    }
}

void ZoomableImage::slideTo(const KivMediaImageProvider& source, int direction, std::chrono::milliseconds duration) {
    if (direction == 0 || !isVisible() || size().isEmpty()) {
        return setSource(source);
    }
    // What is on show now, a slide under way included, is what leaves.
    QPixmap leaving(size() * devicePixelRatioF());
    // At a ratio of 2, a 400 x 300 widget gives a snapshot of 800 x 600 pixels that still paints
    // at 400 x 300.
    leaving.setDevicePixelRatio(devicePixelRatioF());
    leaving.fill(_options.background);
    // Has to run before the source changes, or the snapshot would show the new page.
    render(&leaving, {}, {}, QWidget::DrawChildren);
    setSource(source);
    // Another page starts fitted, even when it shows the same picture.
    _scale = 1;
    _offset = {};
    _slide = Slide{.leaving = std::move(leaving),
                   .direction = direction > 0 ? 1 : -1,
                   .began = Clock::current().now(),
                   .duration = duration};
    // The new number makes the coroutine of an earlier slide stop without touching this one.
    _runSlide(++_slides);
}

Task<> ZoomableImage::_runSlide(quint64 slide) {
    while (_slide && _slides == slide && _slideProgress() < 1) {
        update();
        // The last frame falls on the slide's end, not past it.
        const auto left = _slide->duration - (Clock::current().now() - _slide->began);
        // With 40 ms left it waits 16, with 5 left it waits 5. The lower bound of 1 ms keeps the
        // loop from spinning.
        co_await Clock::current().delay(std::clamp<Duration>(left, 1ms, kFrame));
    }
    if (_slides == slide) {
        _slide.reset();
        update();
    }
}

qreal ZoomableImage::_slideProgress() const {
    // Without a slide, or with one that takes no time, the answer is the end state, which also
    // avoids dividing by zero.
    if (!_slide || _slide->duration.count() <= 0) {
        return 1;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::current().now() - _slide->began);
    const qreal linear = std::min<qreal>(1, qreal(elapsed.count()) / qreal(_slide->duration.count()));
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(linear);
}

void ZoomableImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::drawBox(painter, rect(), _options.background, 8);
    // While a slide runs, the image in front comes in from one side and pushes the one before out of the other.
    qreal shift = 0;
    if (_slide) {
        // At half the time the eased progress is 0.875. In a widget 400 wide and with direction 1,
        // the old page then stands at -350 and the new one at 50.
        const qreal travelled = _slideProgress() * width();
        shift = _slide->direction * (width() - travelled);
        painter.drawPixmap(QPointF(-_slide->direction * travelled, 0), _slide->leaving);
    }
    QRectF box(QPointF(), QSizeF(size()) * _scale);
    box.moveCenter(QRectF(rect()).center() + _offset);
    // Comes after the background and the snapshot, so that only the image or its text is shifted.
    painter.translate(shift, 0);
    if (!_loader.draw(painter, box.toRect())) {
        const bool dark = _options.background.lightnessF() < 0.5;
        ui::drawLine(painter, rect(), _loader.hasFailed() ? _options.failureText : u"加载中"_s,
                     dark ? ui::type::kSecondary.in(ui::color::kWhite) : ui::type::kSecondary, Qt::AlignHCenter);
    }
}

void ZoomableImage::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels send parts of a notch: a delta of 30 is 0.25 and scales by about 1.05.
    const qreal notches = event->angleDelta().y() / qreal(QWheelEvent::DefaultDeltasPerStep);
    const qreal scale = std::clamp(_scale * std::pow(kScalePerNotch, notches), _options.minScale, kMaxScale);
    const QPointF pointer = event->position() - QRectF(rect()).center();
    // Keeps the image point under the pointer in place. With the pointer 100 right of the centre,
    // no offset and a scale going from 1 to 2, the offset becomes -100. It needs the old scale, so
    // it comes before the assignment.
    const QPointF offset = pointer + (_offset - pointer) * (scale / _scale);
    _scale = scale;
    _moveTo(offset);
}

void ZoomableImage::mousePressEvent(QMouseEvent* event) {
    // The pointer's distance from the offset, so that a drag carries on from where the image is
    // without a jump.
    _grip = event->position() - _offset;
    _pressedAt = event->position();
    _tracker.press(*event, {.onLongPress = _options.onLongPress});
}

void ZoomableImage::mouseMoveEvent(QMouseEvent* event) {
    _tracker.move(*event);
    _moveTo(event->position() - _grip);
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent* event) {
    _tracker.release(*event);
    // An enlarged image moves under the drag instead.
    const QPointF travel = event->position() - _pressedAt;
    // A travel of (-80, 30) asks for the next image; (-80, 90) is more upright than sideways and
    // does nothing.
    if (_options.onSwipe && _scale <= 1 && std::abs(travel.x()) >= kSwipeDistance &&
        std::abs(travel.x()) > std::abs(travel.y())) {
        _options.onSwipe(travel.x() < 0 ? 1 : -1);
    }
}

void ZoomableImage::_moveTo(QPointF offset) {
    // At scale 2 a widget 400 wide allows 200 to either side. At 1 or less there is no slack,
    // which holds the image in the centre.
    const QSizeF slack = QSizeF(size()) * std::max<qreal>(0, _scale - 1) / 2;
    _offset = {std::clamp(offset.x(), -slack.width(), slack.width()),
               std::clamp(offset.y(), -slack.height(), slack.height())};
    update();
}

} // namespace quorvia
