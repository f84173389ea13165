/*
 * Lets the user choose pictures and, when a maximum size is given, has them rewritten on a worker
 * into temporary folders. pickImages() handles the paths one after another, so they keep their
 * order, and the first failure ends the whole call with its Error. With no maximum size the chosen
 * paths come back untouched.
 */
#include "shared/components/kit/pickers/image_picker.h"

#include "base/text.h"
#include "base/worker.h"
#include "shared/components/kit/pickers/file_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>

namespace quorvia::ui {
namespace {

/// A folder of its own for each picture, so that it can keep its name.
QString nextFolder() {
    static const QTemporaryDir root(QDir::temp().filePath(u"quorvia-pictures-XXXXXX"_s));
    static int count = 0;
    if (!root.isValid()) {
        throw Error(u"无法保存处理后的图片"_s);
    }
    return root.filePath(QString::number(++count));
}

// A missing limit falls back to the picture's own size, and boundedTo() rules out enlarging.
// 4000x3000 with maxWidth 1000 gives 1000x750; 5000x2 would come to 1000x0, which expandedTo()
// raises to 1000x1.
QSize fitted(QSize size, const ImageRequest& request) {
    const QSize bounds(request.maxWidth > 0 ? request.maxWidth : size.width(),
                       request.maxHeight > 0 ? request.maxHeight : size.height());
    return size.scaled(bounds.boundedTo(size), Qt::KeepAspectRatio).expandedTo({1, 1});
}

bool hasTransparency(const QImage& image) {
    if (!image.hasAlphaChannel()) {
        return false;
    }
    // An alpha channel can be fully opaque, so the pixels decide; the scan ends at the first value
    // other than 0xFF.
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* line = alpha.constScanLine(y);
        if (std::any_of(line, line + alpha.width(), [](uchar value) { return value != 0xFF; })) {
            return true;
        }
    }
    return false;
}

QString rewrite(const QString& path, const QString& folder, const ImageRequest& request) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
    const QImage original = reader.read();
    if (original.isNull()) {
        throw Error(u"无法读取所选图片"_s);
    }
    const QSize size = fitted(original.size(), request);
    // read() gives the first frame, so an animation that has to shrink becomes a still picture.
    // One that fits is left alone to keep moving.
    if (animated && size == original.size()) {
        return path;
    }
    const QImage image = original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool asPng = hasTransparency(image);
    QSaveFile file(QDir(folder).filePath(QFileInfo(path).completeBaseName() + (asPng ? u".png"_s : u".jpg"_s)));
    // The folder must exist before the file can be opened. QSaveFile puts the file under its name
    // at commit(), so a failure before that leaves no half-written picture.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
        !image.save(&file, asPng ? "png" : "jpeg", asPng ? -1 : request.quality) || !file.commit()) {
        throw Error(u"无法保存处理后的图片"_s);
    }
    return file.fileName();
}

} // namespace

Task<QStringList> pickImages(QWidget* context, ImageRequest request) {
    QStringList paths = co_await FilePicker::current().open(
        context, {.title = u"选择图片"_s,
                  .extensions = {u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s, u"bmp"_s},
                  .multiple = request.limit != 1});
    if (request.limit > 0) {
        paths = paths.mid(0, request.limit);
    }
    if (request.maxWidth > 0 || request.maxHeight > 0) {
        for (QString& path : paths) {
            // nextFolder() runs in the capture, before the worker starts, so its unguarded counter
            // stays on the calling side.
            path =
                co_await runOnWorker([path, folder = nextFolder(), request] { return rewrite(path, folder, request); });
        }
    }
    co_return paths;
}

Task<std::optional<QString>> pickImage(QWidget* context, ImageRequest request) {
    request.limit = 1;
    const QStringList paths = co_await pickImages(context, request);
    co_return paths.isEmpty() ? std::nullopt : std::optional(paths.front());
}

} // namespace quorvia::ui
