/*
 * Stores chat files through the media service, remembers each as an asset and builds the message
 * drafts that carry them. A draft reads the content back by the asset's url, so a file must be
 * stored before it is drafted.
 */
#include "standin/chat/media/media_store.h"

#include "standin/chat/media/samples.h"
#include "standin/chat/state/wire.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

namespace standin::chat {
namespace {

constexpr qint64 kBlockSize = 1 << 20;

/// Exact for WAV and AVI; an estimate from the size for other formats.
qint64 playingSeconds(ContentType type, const Blob& content) {
    // These 52 bytes reach just past the last word read below, at offset 48. Shorter content gets
    // an empty format and falls through to the estimate.
    const QByteArray head = content.read(0, 52);
    const auto word = [&](int offset) { return qFromLittleEndian<quint32>(head.constData() + offset); };
    const QByteArray format = head.size() == 52 ? head.mid(8, 4) : QByteArray();
    if (format == "AVI ") {
        // Microseconds per frame times the number of frames: 250,000 * 12 / 1,000,000 gives 3
        // seconds. The product is taken in 64 bits so that it does not overflow.
        return quint64(word(32)) * word(48) / 1'000'000;
    }
    const qint64 usualRate = type == ContentType::Voice ? 4'000 : 500'000;
    // A WAV header holds its bytes per second at offset 28; zero there falls back to the usual
    // rate instead of dividing by it. The result is at least 1.
    return std::max<qint64>(1, content.size() / (format == "WAVE" && word(28) > 0 ? word(28) : usualRate));
}

QSize pictureSize(const Blob& content) {
    // The first block is enough to look for the dimensions, which are read without decoding the
    // picture.
    QByteArray head = content.read(0, kBlockSize);
    QBuffer buffer(&head);
    return QImageReader(&buffer).size();
}

} // namespace

const Asset& MediaStore::store(const QString& name, const Blob& content) {
    return store(Asset{.name = name, .size = content.size(), .sha256 = sha256Hex(content)}, content);
}

const Asset& MediaStore::store(Asset asset, const Blob& content) {
    asset.url = _files.store(asset.name, content);
    // A deque keeps references to its elements valid when it grows at the end, so assets handed
    // out earlier survive later calls, including the poster stored in the middle of a draft.
    return _assets.emplace_back(std::move(asset));
}

const Asset* MediaStore::findByContent(const QByteArray& sha256, qint64 size) const {
    const auto found =
        std::ranges::find_if(_assets, [&](const Asset& asset) { return asset.sha256 == sha256 && asset.size == size; });
    return found == _assets.end() ? nullptr : &*found;
}

Draft MediaStore::draft(ContentType type, const Asset& file) {
    const Blob& content = _files.find(file.url)->content;
    QJsonObject payload{{"url", file.url}, {"filename", file.name}, {"size", file.size}};
    if (type == ContentType::Image) {
        payload["coverurl"] = file.url;
        if (const QSize size = pictureSize(content); size.isValid()) {
            payload["width"] = size.width();
            payload["height"] = size.height();
        }
    }
    if (type == ContentType::Video) {
        payload["coverurl"] = _posterUrl();
    }
    if (type == ContentType::Video || type == ContentType::Voice) {
        payload["seconds"] = playingSeconds(type, content);
    }
    return {.type = type, .content = wire::text(payload)};
}

Draft MediaStore::stickerDraft(const Asset& file) {
    Draft result = draft(ContentType::Image, file);
    result.extra["issticker"] = 1;
    return result;
}

QString MediaStore::_posterUrl() {
    // Videos are not decoded here, so they all share one cover.
    if (_poster.isEmpty()) {
        _poster = store("poster.png", samples::landscape(0)).url;
    }
    return _poster;
}

void addToDigest(QCryptographicHash& digest, const Blob& content) {
    for (qint64 offset = 0; offset < content.size(); offset += kBlockSize) {
        digest.addData(content.read(offset, kBlockSize));
    }
}

QByteArray sha256Hex(const Blob& content) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    addToDigest(digest, content);
    return digest.result().toHex();
}

} // namespace standin::chat
