#include "host/program_icon.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

#include <optional>

namespace quorvia::host {
namespace {

constexpr qsizetype kHeaderSize = 6;
constexpr qsizetype kEntrySize = 16;
constexpr QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::optional<QImage> readPng(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    return image.isNull() ? std::nullopt : std::optional(std::move(image));
}

/// The images of the ICO file, or none unless every one is a readable PNG.
std::optional<QList<QImage>> pngImagesOf(const QByteArray& file) {
    if (file.size() < kHeaderSize || qFromLittleEndian<quint16>(file.constData()) != 0 ||
        qFromLittleEndian<quint16>(file.constData() + 2) != 1) {
        return std::nullopt;
    }
    const qsizetype count = qFromLittleEndian<quint16>(file.constData() + 4);
    if (count == 0 || file.size() < kHeaderSize + count * kEntrySize) {
        return std::nullopt;
    }
    QList<QImage> images;
    for (qsizetype index = 0; index < count; ++index) {
        const char* entry = file.constData() + kHeaderSize + index * kEntrySize;
        const qint64 size = qFromLittleEndian<quint32>(entry + 8);
        const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
        if (offset + size > file.size()) {
            return std::nullopt;
        }
        const QByteArray data = file.mid(offset, size);
        std::optional<QImage> image = data.startsWith(kPngSignature) ? readPng(data) : std::nullopt;
        if (!image) {
            return std::nullopt;
        }
        images.append(std::move(*image));
    }
    return images;
}

} // namespace

QIcon readProgramIcon(const QString& path) {
    QFile file(path);
    const std::optional<QList<QImage>> images =
        file.open(QIODevice::ReadOnly) ? pngImagesOf(file.readAll()) : std::nullopt;
    if (!images) {
        return QIcon(path);
    }
    QIcon icon;
    for (const QImage& image : *images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace quorvia::host
