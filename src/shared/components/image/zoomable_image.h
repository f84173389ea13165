#pragma once

#include "shared/components/image/image_loader.h"

#include <QPointF>
#include <QWidget>

namespace quorvia {

/// An image fitted into the widget. The wheel zooms it about the pointer, and a drag moves it while it is enlarged.
class ZoomableImage : public QWidget {
public:
    explicit ZoomableImage(const KivMediaImageProvider& source);

    /// 1 while the image is fitted.
    [[nodiscard]] qreal scale() const { return _scale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void _moveTo(QPointF offset);

    ImageLoader _loader;
    qreal _scale = 1;
    /// Of the image's centre from the widget's.
    QPointF _offset;
    QPointF _grip;
};

} // namespace quorvia
