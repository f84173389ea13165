#pragma once

#include "standin/chat/state/messages.h"
#include "standin/services/media.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <deque>

namespace standin::chat {

/// A file that was sent in a chat.
struct Asset {
    /// The name that the sender gave.
    QString name;
    /// Its path on the resource server.
    QString url;
    qint64 size = 0;
    /// In hex.
    QByteArray sha256;
};

/// Keeps chat files on the resource server, knows them by their content, and describes them in messages.
class MediaStore {
public:
    explicit MediaStore(Media& files) : _files(files) {}

    const Asset& store(const QString& name, const Blob& content);
    /// For content whose size and digest are known already.
    const Asset& store(Asset asset, const Blob& content);
    const Asset* findByContent(const QByteArray& sha256, qint64 size) const;

    /// The message that carries the file.
    Draft draft(ContentType type, const Asset& file);
    Draft stickerDraft(const Asset& file);

private:
    QString _posterUrl();

    Media& _files;
    std::deque<Asset> _assets;
    QString _poster;
};

void addToDigest(QCryptographicHash& digest, const Blob& content);
QByteArray sha256Hex(const Blob& content);

} // namespace standin::chat
