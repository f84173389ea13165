/*
 * Decodes images on workers and paints them, moving animations on by one frame at a time. Decoding
 * takes the first frame and keeps the reader only for an animation. A draw paints the current
 * frame and starts the next step unless one is under way; the signal at the end of the step lets
 * the owner draw again. The reader has no lock of its own, so the flag for a running step is what
 * keeps two workers from using it at once.
 */
#include "shared/components/image/picture.h"

#include "base/clock.h"
#include "base/worker.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvia {

namespace {

// Animations that ask for less than the shortest time were made for viewers that give them the usual one.
constexpr auto kShortestFrameTime = 20ms;
constexpr auto kUsualFrameTime = 100ms;

Qt::AspectRatioMode aspectModeOf(ImageFit fit) {
    return fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
}

} // namespace

/// Reads an image's frames round and round. It is used on workers, by one at a time.
class FrameReader {
public:
    FrameReader(QByteArray bytes, DecodeTarget target) : _bytes(std::move(bytes)), _target(target) {
        _restart();
        // An animation format with a single frame counts as a still image, so its reader is not
        // kept.
        _isAnimated = _reader->supportsAnimation() && _reader->imageCount() > 1;
    }

    [[nodiscard]] bool isAnimated() const { return _isAnimated; }
    [[nodiscard]] QSize intrinsicSize() const { return _intrinsicSize; }

    /// A null image when none can be read.
    Picture::Frame next() {
        QImage image = _reader->read();
        // A null image from an animation is taken as its end, and reading starts over at the first
        // frame. If that fails too, the null image goes to the caller.
        if (image.isNull() && _isAnimated) {
            _restart();
            image = _reader->read();
        }
        // A delay of 10 ms becomes 100 ms, while one of 20 ms is kept.
        const std::chrono::milliseconds duration(_reader->nextImageDelay());
        return {std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                duration < kShortestFrameTime ? kUsualFrameTime : duration};
    }

private:
    void _restart() {
        // The reader points to the buffer and the buffer to the bytes, so the reader has to go
        // before the buffer is replaced. For the same reason this object must not be copied or
        // moved.
        _reader.reset();
        _reader.emplace(&_buffer.emplace(&_bytes));
        _reader->setDecideFormatFromContent(true);
        _reader->setAutoTransform(true);

        // The reader scales first and turns the image upright afterwards.
        const bool isTurned = _reader->transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize stored = _reader->size();
        _intrinsicSize = isTurned ? stored.transposed() : stored;
        // For a turned image stored as 4000 x 3000 and a 300 x 300 box to cover, this gives 400 x
        // 300, which stands at 300 x 400 once upright.
        const QSize wanted =
            stored.scaled(isTurned ? _target.box.transposed() : _target.box, aspectModeOf(_target.fit));
        if (!_target.box.isEmpty() && wanted.width() < stored.width()) {
            // Very thin images could round down to nothing: 5000 x 1 within 100 x 100 gives 100 x
            // 0, which is raised to 100 x 1.
            _reader->setScaledSize(wanted.expandedTo({1, 1}));
        }
    }

    QByteArray _bytes;
    DecodeTarget _target;
    std::optional<QBuffer> _buffer;
    std::optional<QImageReader> _reader;
    QSize _intrinsicSize;
    bool _isAnimated = false;
};

Task<SharedPicture> Picture::decode(QByteArray bytes, DecodeTarget target) {
    const auto [reader, frame] = co_await runOnWorker([bytes, target] {
        auto reader = std::make_shared<FrameReader>(bytes, target);
        return std::pair(reader, reader->next());
    });
    if (frame.image.isNull()) {
        co_return nullptr;
    }
    const SharedPicture picture(new Picture);
    picture->_frame = frame;
    picture->_intrinsicSize = reader->intrinsicSize().isEmpty() ? frame.image.size() : reader->intrinsicSize();
    picture->_sizeInBytes = frame.image.sizeInBytes();
    if (reader->isAnimated()) {
        picture->_animation = reader;
        // An animation also counts the encoded bytes its reader keeps and 4 bytes per stored
        // pixel: 500 x 400 adds 800,000.
        picture->_sizeInBytes +=
            bytes.size() + 4LL * picture->_intrinsicSize.width() * picture->_intrinsicSize.height();
    }
    co_return picture;
}

void Picture::draw(QPainter& painter, const QRectF& box, ImageFit fit, qreal cornerRadius) {
    const QImage& image = _frame.image;
    // A 200 x 100 image in a 50 x 50 box becomes 100 x 50 to cover it, with 25 cut off at each
    // side, or 50 x 25 to be contained.
    QRectF placed({}, QSizeF(image.size()).scaled(box.size(), aspectModeOf(fit)));
    placed.moveCenter(box.center());

    // A brush, unlike a clip, gives the corners smooth edges.
    QBrush brush(image);
    brush.setTransform(QTransform::fromTranslate(placed.x(), placed.y())
                           .scale(placed.width() / image.width(), placed.height() / image.height()));
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (cornerRadius > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrushOrigin(0, 0);
        painter.setBrush(brush);
        // When covering, this is the box; when contained, it is the image, so the corners are
        // rounded on the picture and not on the empty space around it.
        const QRectF shown = placed & box;
        const qreal radius = std::min({cornerRadius, shown.width() / 2, shown.height() / 2});
        painter.drawRoundedRect(shown, radius, radius);
    } else {
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawImage(placed, image);
    }
    painter.restore();

    if (_animation && !_advancing) {
        _advance();
    }
}

Task<> Picture::_advance() {
    _advancing = true;
    // Asked for before the wait, so that decoding can use the time the current frame is on show.
    const Task<Frame> next = runOnWorker([reader = _animation] { return reader->next(); });
    co_await Clock::current().delay(_frame.duration);
    if (Frame frame = co_await next; frame.image.isNull()) {
        // The last good frame stays, and the picture is a still one from here on.
        _animation.reset();
    } else {
        _frame = std::move(frame);
    }
    // Cleared before the signal, since a slot that draws at once would otherwise not start the
    // next step.
    _advancing = false;
    emit frameChanged();
}

} // namespace quorvia
