#include "core/platform/kiv_desktop_file_saver.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace quorvia {

namespace {

constexpr int kMaxCopies = 9999;

QString desktopDirectory() {
    for (const char* variable : {"OneDrive", "OneDriveConsumer"}) {
        const QString root = qEnvironmentVariable(variable);
        const QString desktop = QDir(root).filePath(u"Desktop"_s);
        if (!isBlank(root) && QFileInfo(desktop).isDir()) {
            return desktop;
        }
    }
    const QString home = qEnvironmentVariable("USERPROFILE", qEnvironmentVariable("HOME"));
    if (isBlank(home)) {
        throw Error(u"无法定位桌面目录"_s);
    }
    return QDir(home).filePath(u"Desktop"_s);
}

QString nextAvailableFile(const QDir& directory, const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = name.mid(stem.size());
    for (int copy = 0; copy <= kMaxCopies; ++copy) {
        const QString candidate = copy == 0 ? name : u"%1 (%2)%3"_s.arg(stem, QString::number(copy), extension);
        if (!directory.exists(candidate)) {
            return candidate;
        }
    }
    throw Error(u"桌面目录中同名文件过多"_s);
}

QString saveCopy(const QDir& directory, const QString& name, const QString& sourcePath, qint64 nowMicros) {
    if (!QFileInfo(sourcePath).isFile()) {
        throw Error(u"待下载文件不存在"_s);
    }
    // A folder that cannot be made shows in the copy's own error.
    directory.mkpath(u"."_s);

    const QString chosen = nextAvailableFile(directory, name);
    const QString partialPath = directory.filePath(u".%1.%2.part"_s.arg(chosen, QString::number(nowMicros)));
    const auto removePartial = qScopeGuard([&] { QFile::remove(partialPath); });

    QFile source(sourcePath);
    if (!source.copy(partialPath)) {
        throw Error(source.errorString());
    }
    QFile partial(partialPath);
    if (partial.size() != source.size()) {
        throw Error(u"文件下载校验失败"_s);
    }
    if (!partial.rename(directory.filePath(chosen))) {
        throw Error(partial.errorString());
    }
    return directory.filePath(chosen);
}

/// Replaces `target` whole or leaves it as it was.
void copyOver(const QString& source, const QString& target) {
    const QString partial = target + u".part"_s;
    const auto removePartial = qScopeGuard([&] { QFile::remove(partial); });
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        throw FileException(target, u"无法写入所选位置"_s);
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        throw FileException(target, u"无法写入所选位置"_s);
    }
}

} // namespace

Task<QString> KivDesktopFileSaver::downloadToDesktop(QString fileName, QString sourcePath) {
    co_return co_await saveToDirectory(desktopDirectory(), fileName, sourcePath);
}

Task<QString> KivDesktopFileSaver::saveToDirectory(QString directory, QString fileName, QString sourcePath) {
    // Saves take turns, so that two of one name cannot pick the same free file.
    static SerialWorker worker;
    const QString source = trim(sourcePath);
    const QString wanted = trim(fileName);
    const QString name = safeFilename(wanted.isEmpty() ? QFileInfo(source).fileName() : wanted);
    return worker.run([directory, name, source, now = Clock::current().now().time_since_epoch().count()] {
        return saveCopy(QDir(directory), name, source, now);
    });
}

Task<bool> KivDesktopFileSaver::saveCopyAs(QString sourcePath, QString target) {
    if (isSameFile(sourcePath, target)) {
        co_return false;
    }
    co_await runOnWorker([sourcePath, target] { copyOver(sourcePath, target); });
    co_return true;
}

bool KivDesktopFileSaver::isSameFile(const QString& source, const QString& target) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (from.exists() && to.exists()) {
        return from.canonicalFilePath() == to.canonicalFilePath();
    }
    return QDir::cleanPath(from.absoluteFilePath()) == QDir::cleanPath(to.absoluteFilePath());
}

QString KivDesktopFileSaver::safeFilename(const QString& name) {
    static const QRegularExpression forbidden(uR"([\\/:*?"<>|\x00-\x1F])"_s);
    static const QRegularExpression trailing(uR"([.\s\x{FEFF}]+\z)"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression device(uR"(\A(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]) *(\.|\z))"_s,
                                           QRegularExpression::CaseInsensitiveOption);

    // Regular expressions match nothing in a text with a lone surrogate, so the round trip takes those out first.
    const QString safe = trim(QString::fromUtf8(name.toUtf8()).replace(forbidden, u"_"_s).remove(trailing));
    if (safe.isEmpty()) {
        return u"下载文件"_s;
    }
    return device.match(safe).hasMatch() ? u'_' + safe : safe;
}

} // namespace quorvia
