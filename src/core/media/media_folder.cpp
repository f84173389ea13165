#include "core/media/media_folder.h"

#include "base/files.h"
#include "base/text.h"
#include "core/config/build_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quorvia::media_folder {

namespace {

constexpr qsizetype kMaxFiles = 512;
constexpr std::array<QStringView, 6> kImageExtensions{u".jpg", u".jpeg", u".png", u".gif", u".webp", u".bmp"};

} // namespace

QString imageExtensionOf(const QUrl& url) {
    const QString path = url.isValid() ? url.path() : QString();
    for (const QStringView extension : kImageExtensions) {
        if (path.endsWith(extension, Qt::CaseInsensitive)) {
            return extension.toString();
        }
    }
    return {};
}

QString cacheFileOf(const QString& url) {
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString extension = imageExtensionOf(QUrl(url));
    return u"%1/kiv_media_cache/%2%3"_s.arg(BuildSettings::current().supportFolder, QLatin1StringView(digest),
                                            extension.isEmpty() ? u".img"_s : extension);
}

bool touchIfValid(const QString& cacheFile) {
    const QFileInfo file(cacheFile);
    if (!file.isFile() || file.size() == 0) {
        return false;
    }
    std::error_code ignored;
    std::filesystem::last_write_time(file.filesystemFilePath(), std::filesystem::file_time_type::clock::now(), ignored);
    return true;
}

void prune(const QString& folder) {
    QFileInfoList newestFirst = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    newestFirst.removeIf([](const QFileInfo& file) { return file.fileName().endsWith(u".part"); });
    for (const QFileInfo& file : newestFirst.mid(kMaxFiles)) {
        QFile::remove(file.filePath());
    }
}

PartialFile::PartialFile(QString cacheFile, int profile)
    : _cacheFile(std::move(cacheFile)), _file(u"%1.%2.part"_s.arg(_cacheFile, QString::number(profile))) {
    QDir().mkpath(QFileInfo(_cacheFile).path());
    if (!_file.open(QIODevice::WriteOnly)) {
        throw FileException(_cacheFile, _file.errorString());
    }
}

PartialFile::~PartialFile() {
    if (!_committed) {
        _file.remove();
    }
}

void PartialFile::append(const QByteArray& chunk) {
    if (_file.write(chunk) != chunk.size() || !_file.flush()) {
        throw FileException(_cacheFile, _file.errorString());
    }
}

void PartialFile::commit() {
    if (_file.size() == 0) {
        throw FileException(_cacheFile, u"图片内容为空"_s);
    }
    QFile::remove(_cacheFile);
    _committed = _file.rename(_cacheFile);
    // Another profile may have been quicker with the same image.
    if (!_committed && !touchIfValid(_cacheFile)) {
        throw FileException(_cacheFile, _file.errorString());
    }
}

} // namespace quorvia::media_folder
