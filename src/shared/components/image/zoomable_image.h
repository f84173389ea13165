#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "base/text.h"
#include "shared/components/image/image_loader.h"
#include "shared/components/kit/input/gestures.h"
#include "shared/components/kit/theme/colors.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <chrono>
#include <functional>

namespace quorvia {

struct ZoomOptions {
    qreal minScale = 0.5;
    /// A dark ground turns the texts white.
    QColor background = ui::color::kCanvas;
    QString failureText = u"图片加载失败"_s;
    /// A long press, which does not move the image.
    ui::PointAction onLongPress;
    /// A sideways drag across the fitted image: 1 asks for the next image, -1 for the one before.
    std::function<void(int)> onSwipe;
};

/// An image fitted into the widget. The wheel zooms it about the pointer, and a drag moves it while it is enlarged.
class ZoomableImage : public QWidget {
public:
    using Options = ZoomOptions;

    explicit ZoomableImage(const KivMediaImageProvider& source, Options options = {});

    /// Shows another image, fitted.
    void setSource(const KivMediaImageProvider& source);
    /// Shows another image, fitted, sliding it in from the right (`direction` 1) or the left (-1) while the one
    /// on show leaves on the other side.
    void slideTo(const KivMediaImageProvider& source, int direction, std::chrono::milliseconds duration);
    [[nodiscard]] bool isSliding() const { return _slide.has_value(); }

    /// 1 while the image is fitted.
    [[nodiscard]] qreal scale() const { return _scale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Slide {
        QPixmap leaving;
        int direction;
        Instant began;
        std::chrono::milliseconds duration;
    };

    void _moveTo(QPointF offset);
    Task<> _runSlide(quint64 slide);
    /// How far the image in front has come, 0 to 1, eased.
    [[nodiscard]] qreal _slideProgress() const;

    Options _options;
    ImageLoader _loader;
    ui::GestureTracker _tracker{this};
    qreal _scale = 1;
    /// Of the image's centre from the widget's.
    QPointF _offset;
    QPointF _grip;
    QPointF _pressedAt;
    std::optional<Slide> _slide;
    quint64 _slides = 0;
};

} // namespace quorvia
