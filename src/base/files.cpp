#include "base/files.h"

#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace quorvia {
namespace {

// Windows refuses to replace a file while another process reads it, which lasts a moment.
constexpr int kRenameAttempts = 10;
constexpr unsigned long kRenamePauseMs = 20;

} // namespace

FileException::FileException(const QString& path, const QString& reason)
    : Error(u"%1: %2"_s.arg(QDir::toNativeSeparators(path), reason)) {}

QString fileNameOf(const QString& path) {
    return path.sliced(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

QString localFilePath(const QString& pathOrAddress) {
    const QString text = trim(pathOrAddress);
    return text.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(text).toLocalFile() : text;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        throw FileException(path, file.errorString());
    }
    return content;
}

void writeFileAtomically(const QString& path, QByteArrayView content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (int attempt = 1;; ++attempt) {
        QSaveFile file(path);
        // Committing does not notice a buffer that could not be written, so it is flushed first.
        if (file.open(QIODevice::WriteOnly) && file.write(content.data(), content.size()) == content.size() &&
            file.flush() && file.commit()) {
            return;
        }
        if (file.error() != QFileDevice::RenameError || attempt == kRenameAttempts) {
            throw FileException(path, file.errorString());
        }
        QThread::msleep(kRenamePauseMs);
    }
}

} // namespace quorvia
