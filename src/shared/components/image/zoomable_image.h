#pragma once

#include "base/text.h"
#include "shared/components/image/image_loader.h"
#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/theme/colors.h"

#include <QPointF>
#include <QWidget>

namespace quorvia {

struct ZoomOptions {
    qreal minScale = 0.5;
    /// A dark ground turns the texts white.
    QColor background = ui::color::kCanvas;
    QString failureText = u"图片加载失败"_s;
    /// A long press, which does not move the image.
    ui::PointAction onLongPress;
};

/// An image fitted into the widget. The wheel zooms it about the pointer, and a drag moves it while it is enlarged.
class ZoomableImage : public QWidget {
public:
    using Options = ZoomOptions;

    explicit ZoomableImage(const KivMediaImageProvider& source, Options options = {});

    /// Shows another image, fitted.
    void setSource(const KivMediaImageProvider& source);

    /// 1 while the image is fitted.
    [[nodiscard]] qreal scale() const { return _scale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _moveTo(QPointF offset);

    Options _options;
    ImageLoader _loader;
    ui::GestureTracker _tracker{this};
    qreal _scale = 1;
    /// Of the image's centre from the widget's.
    QPointF _offset;
    QPointF _grip;
};

} // namespace quorvia
