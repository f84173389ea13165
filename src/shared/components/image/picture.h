#pragma once

#include "base/task.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>

class QPainter;

namespace quorvia {

enum class ImageFit {
    cover,   ///< Fills the box and is cut at its edges.
    contain, ///< Shows whole, in the middle of the box.
};

/// How large an image is needed.
struct DecodeTarget {
    QSize box; ///< In device pixels; an empty box asks for the full size. An image is never enlarged.
    ImageFit fit = ImageFit::cover;

    friend bool operator==(const DecodeTarget&, const DecodeTarget&) = default;
};

class FrameReader;

/// A decoded image. An animation holds one frame at a time, and moves on only for as long as it is being drawn.
class Picture : public QObject {
    Q_OBJECT

public:
    /// Decodes on a worker, by content and upright. Null when the bytes hold no image.
    static Task<std::shared_ptr<Picture>> decode(QByteArray bytes, DecodeTarget target);

    void draw(QPainter& painter, const QRectF& box, ImageFit fit, qreal cornerRadius = 0);

    [[nodiscard]] const QImage& frame() const { return _frame.image; }
    /// The size at which the image was stored, however small it was decoded.
    [[nodiscard]] QSize intrinsicSize() const { return _intrinsicSize; }
    [[nodiscard]] qsizetype sizeInBytes() const { return _sizeInBytes; }

    struct Frame {
        QImage image;
        std::chrono::milliseconds duration{};
    };

signals:
    void frameChanged();

private:
    Picture() = default;

    Task<> _advance();

    Frame _frame;
    QSize _intrinsicSize;
    qsizetype _sizeInBytes = 0;
    std::shared_ptr<FrameReader> _animation;
    bool _advancing = false;
};

using SharedPicture = std::shared_ptr<Picture>;

} // namespace quorvia
