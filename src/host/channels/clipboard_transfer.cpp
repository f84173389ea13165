#include "host/channels/clipboard_transfer.h"

#include "base/text.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace quorvia::host {

namespace {

constexpr auto kQuickPhraseFormat = "E Json Format";

QImage readImage(const QString& path) {
    // A downloaded file's extension says little.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

QByteArray readClipboardPng() {
    const QImage picture = QGuiApplication::clipboard()->image();
    QBuffer png;
    return !picture.isNull() && picture.save(&png, "PNG") ? png.data() : QByteArray();
}

bool writeClipboardImage(const QString& path) {
    const QFileInfo file(path);
    const QImage picture = file.isFile() ? readImage(path) : QImage();
    if (picture.isNull()) {
        return false;
    }
    const QList<QUrl> files{QUrl::fromLocalFile(file.absoluteFilePath())};
    auto* offer = new QMimeData;
    offer->setImageData(picture);
    offer->setUrls(files);

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(offer);
    // Qt does not say when another program held the clipboard.
    const QMimeData* placed = clipboard->mimeData();
    return placed && placed->hasImage() && placed->urls() == files;
}

os::ClipboardContent readFreltoClipboardJson(os::NativeWindow owner) {
    return os::readClipboardFormat(owner, kQuickPhraseFormat);
}

QString failureMessage(os::ClipboardFailure failure) {
    switch (failure) {
    case os::ClipboardFailure::cannotRegister:
        return u"Could not register the clipboard format"_s;
    case os::ClipboardFailure::cannotOpen:
        return u"Could not open the clipboard"_s;
    case os::ClipboardFailure::cannotRead:
        return u"Could not read the clipboard data"_s;
    case os::ClipboardFailure::invalidSize:
        return u"The clipboard payload size is invalid"_s;
    case os::ClipboardFailure::cannotLock:
        return u"Could not lock the clipboard data"_s;
    }
    Q_UNREACHABLE();
}

} // namespace quorvia::host
