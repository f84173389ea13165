/*
 * Derives names that can be used on disk from paths, URLs, user ids and image contents, and stores
 * images under their digest. Work that touches the disk runs on a worker, with its inputs captured
 * by value.
 */
#include "features/chat/data/controller/library/local_files.h"

#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "features/chat/data/cache/local_caches.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace quorvia::local_files {
namespace {

// A RIFF file starts with a four-byte tag and a four-byte size, so its kind begins at byte 8.
constexpr qsizetype kRiffKindOffset = 8;

std::optional<QString> extensionBySignature(const QByteArray& bytes) {
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return u".gif"_s;
    }
    // `mid` gives fewer than four bytes for a truncated header, which then matches nothing.
    if (bytes.startsWith("RIFF") && bytes.mid(kRiffKindOffset, 4) == "WEBP") {
        return u".webp"_s;
    }
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return u".png"_s;
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return u".jpg"_s;
    }
    return std::nullopt;
}

QString extensionByName(const QString& nameOrUrl) {
    // Drops the query and the case before comparing, so "Cat.PNG?w=80" is read as "cat.png" and
    // gives ".png".
    const QString name = trim(nameOrUrl).toLower().section(u'?', 0, 0);
    for (const QString& extension : {u".gif"_s, u".webp"_s, u".png"_s}) {
        if (name.endsWith(extension)) {
            return extension;
        }
    }
    return u".jpg"_s;
}

} // namespace

QString filenameFromPath(const QString& path) {
    return QString(path).replace(u'\\', u'/').section(u'/', -1, -1, QString::SectionSkipEmpty);
}

QString filenameFromUrl(const QString& url) {
    return filenameFromPath(QUrl(url).path());
}

QString cleanedFilename(QString name) {
    // Separators are replaced too: "a b/c.png" becomes "a_b_c.png".
    static const QRegularExpression unsafe(u"[^A-Za-z0-9._-]"_s);
    return name.replace(unsafe, u"_"_s);
}

QString accountFolderName(const QString& userId) {
    // Dots are replaced as well, so the result can never be "." or "..".
    return cleanedFilename(cacheOwner(userId)).replace(u'.', u'_');
}

QString sha1Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString stickerExtensionForBytes(const QByteArray& bytes, const QString& nameOrUrl) {
    return extensionBySignature(bytes).value_or(extensionByName(nameOrUrl));
}

// The path recorded on the message comes before the one in its media. A folder at that path does
// not count as a file.
Task<std::optional<QString>> ownFileOf(const KivMessage& message) {
    const KivMediaInfo media = firstMediaInfo(message).value_or(KivMediaInfo());
    return runOnWorker([path = localFilePath(firstText({message.localFilePath(), media.localFilePath}))] {
        return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
    });
}

Task<StoredImage> storeImage(QString folder, QByteArray bytes, QString name) {
    return runOnWorker([folder = std::move(folder), bytes = std::move(bytes), name = std::move(name)] {
        const QString digest = sha1Of(bytes);
        const QString path = folder + u'/' + digest + stickerExtensionForBytes(bytes, name);
        // The name comes from the content, so a file already there is taken to hold the same image
        // and is not written again. The atomic write keeps a half-written file from passing this
        // check later.
        if (!QFileInfo::exists(path)) {
            writeFileAtomically(path, bytes);
        }
        return StoredImage{.digest = digest, .path = path};
    });
}

} // namespace quorvia::local_files
