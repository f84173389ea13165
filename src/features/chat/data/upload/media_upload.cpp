/*
 * Turns the path of an upload into the path, size and SHA-256 digest by which the server can
 * recognise the file. The quick check runs before the hashing, so a bad path fails early.
 */
#include "features/chat/data/upload/media_upload.h"

#include "base/files.h"
#include "base/worker.h"
#include "core/network/api_exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace quorvia {
namespace {

FileFingerprint checkedFile(const QString& pathOrAddress) {
    const QFileInfo file(localFilePath(pathOrAddress));
    // A folder is refused here as well.
    if (!file.isFile()) {
        throw ApiException(u"上传文件不存在"_s);
    }
    if (file.size() == 0) {
        throw ApiException(u"上传文件为空"_s);
    }
    // The digest stays empty until fingerprintOf() fills it in.
    return {.path = file.filePath(), .size = file.size()};
}

QString sha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the open file to its end by itself, so a large video is never held in memory
    // whole.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        throw FileException(path, file.errorString());
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

Task<FileFingerprint> fingerprintOf(MediaUpload upload) {
    FileFingerprint file = co_await runOnWorker([path = upload.filePath] { return checkedFile(path); });
    upload.report(0);
    file.sha256 = co_await runOnWorker([path = file.path] { return sha256Of(path); });
    co_return file;
}

} // namespace quorvia
