#include "shared/components/kit/theme/icon.h"

#include "base/text.h"
#include "shared/components/kit/theme/icon_masks.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace quorvia::ui {
namespace {

QImage readPngFrom(QIODevice* device) {
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage maskOf(Icon icon) {
    const auto masks = iconMasks();
    const auto found = std::ranges::lower_bound(masks, icon.name, {}, &IconMask::name);
    if (found == masks.end() || found->name != icon.name) {
        return {};
    }
    return readPng(QByteArrayView(found->png.data(), qsizetype(found->png.size())))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

/// How far down, as a share of its size, an icon is drawn whose ink is a character of type: centred in its box it
/// stands higher than the same character in the text beside it, which sits on the line.
qreal opticalDrop(Icon icon) {
    return icon == Icon{"at"} ? 0.12 : 0;
}

} // namespace

QPixmap iconPixmap(Icon icon, int size, QColor color, qreal pixelRatio) {
    const QString key = u"icon/%1/%2/%3/"_s.arg(size).arg(color.rgba()).arg(pixelRatio) +
                        QLatin1StringView(icon.name.data(), qsizetype(icon.name.size()));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    const int pixels = qRound(size * pixelRatio);
    const QImage mask = maskOf(icon);
    if (mask.isNull() || pixels <= 0) {
        return {};
    }
    QImage image = mask.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (const qreal drop = opticalDrop(icon); drop > 0) {
        QImage lowered(image.size(), image.format());
        lowered.fill(Qt::transparent);
        QPainter shifter(&lowered);
        shifter.setRenderHint(QPainter::SmoothPixmapTransform);
        shifter.drawImage(QPointF(0, drop * pixels), image);
        shifter.end();
        image = std::move(lowered);
    }
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(pixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void drawIcon(QPainter& painter, const QRect& box, Icon icon, QColor color) {
    if (!icon) {
        return;
    }
    const int size = std::min(box.width(), box.height());
    const QPoint corner(box.x() + (box.width() - size) / 2, box.y() + (box.height() - size) / 2);
    painter.drawPixmap(corner, iconPixmap(icon, size, color, painter.device()->devicePixelRatioF()));
}

QImage readPng(QByteArrayView data) {
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    return readPngFrom(&buffer);
}

QImage readPngFile(const QString& path) {
    QFile file(path);
    return readPngFrom(&file);
}

} // namespace quorvia::ui
