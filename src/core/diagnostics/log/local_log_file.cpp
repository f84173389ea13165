#include "core/diagnostics/log/local_log_file.h"

#include "base/files.h"
#include "core/diagnostics/bounded_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace quorvia {

namespace {

constexpr qint64 kMaxBytes = 5LL * 1024 * 1024;
constexpr qsizetype kLinesKept = 4000;

QByteArray joined(const QStringList& lines) {
    return lines.join(u'\n').toUtf8().append('\n');
}

QStringList readLines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

/// Answers the file's new size. A write that does not fit is taken back whole, so that no line is left cut short.
qint64 appendLines(const QString& path, const QStringList& lines) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        return 0;
    }
    const qint64 size = file.size();
    QByteArray text = joined(lines);
    // A process that ended in the middle of a write may have left a last line without its end.
    if (size > 0 && file.seek(size - 1) && file.peek(1) != "\n") {
        text.prepend('\n');
    }
    // Windows has no append mode of its own: Qt writes where the file stands, which would be over that last end.
    file.seek(size);
    if (file.write(text) != text.size() || !file.flush()) {
        file.resize(size);
        return size;
    }
    return file.size();
}

} // namespace

LocalLogFile::LocalLogFile(QString path) : _path(std::move(path)) {}

void LocalLogFile::append(const QString& line) {
    const std::scoped_lock lock(_mutex);
    _pending.append(line);
    // One job takes all the lines that have gathered by the time it runs.
    if (_pending.size() == 1) {
        _worker.run([this] { _writePending(); }).ignoreFailure();
    }
}

Task<> LocalLogFile::drained() {
    return _worker.run([] {});
}

Task<QStringList> LocalLogFile::lines() {
    return _worker.run([this] { return readLines(_path); });
}

void LocalLogFile::_writePending() {
    QStringList lines;
    {
        const std::scoped_lock lock(_mutex);
        lines.swap(_pending);
    }
    if (appendLines(_path, lines) <= kMaxBytes) {
        return;
    }
    lines = readLines(_path);
    if (lines.size() > kLinesKept) {
        keepNewest(lines, kLinesKept);
        writeFileAtomically(_path, joined(lines));
    }
}

} // namespace quorvia
