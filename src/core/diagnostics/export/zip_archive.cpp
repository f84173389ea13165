#include "core/diagnostics/export/zip_archive.h"

#include "base/clock.h"
#include "base/text.h"
#include "base/worker.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <minizip/zip.h>

#include <utility>

namespace quorvia {

namespace {

constexpr qint64 kChunkSize = 256 * 1024;
constexpr uLong kUtf8NamesFlag = 1U << 11U;
constexpr int kMemoryLevel = 8;

QIODevice& deviceOf(voidpf stream) {
    return *static_cast<QIODevice*>(stream);
}

/// Lets minizip write through Qt, whose files take any Unicode path on Windows.
zlib_filefunc64_def functionsFor(QIODevice& device) {
    return {
        .zopen64_file = [](voidpf opaque, const void*, int) { return opaque; },
        .zread_file = [](voidpf, voidpf, void*, uLong) -> uLong { return 0; },
        .zwrite_file = [](voidpf, voidpf stream, const void* bytes, uLong size) -> uLong {
            return deviceOf(stream).write(static_cast<const char*>(bytes), qint64(size)) == qint64(size) ? size : 0;
        },
        .ztell64_file = [](voidpf, voidpf stream) { return ZPOS64_T(deviceOf(stream).pos()); },
        .zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
            return origin == ZLIB_FILEFUNC_SEEK_SET && deviceOf(stream).seek(qint64(offset)) ? 0 : -1;
        },
        .zclose_file = [](voidpf, voidpf) { return 0; },
        .zerror_file = [](voidpf, voidpf) { return 0; },
        .opaque = &device,
    };
}

class ZipWriter {
public:
    ZipWriter(const QString& path, QString encodingFailure, const QDateTime& time)
        : _file(path), _encodingFailure(std::move(encodingFailure)) {
        _info.tmz_date.tm_year = time.date().year();
        _info.tmz_date.tm_mon = time.date().month() - 1;
        _info.tmz_date.tm_mday = time.date().day();
        _info.tmz_date.tm_hour = time.time().hour();
        _info.tmz_date.tm_min = time.time().minute();
        _info.tmz_date.tm_sec = time.time().second();

        _check(_file.open(QIODevice::WriteOnly));
        zlib_filefunc64_def functions = functionsFor(_file);
        _zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
        _check(_zip != nullptr);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter() {
        if (_zip) {
            zipClose(_zip, nullptr);
        }
    }

    void add(const ZipEntry& entry) {
        _check(zipOpenNewFileInZip4(_zip, entry.name.toUtf8().constData(), &_info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, 0, kUtf8NamesFlag) == ZIP_OK);
        std::visit([this](const auto& content) { _write(content); }, entry.content);
        _check(zipCloseFileInZip(_zip) == ZIP_OK);
    }

    void commit() {
        _check(zipClose(std::exchange(_zip, nullptr), nullptr) == ZIP_OK);
        _check(_file.commit());
    }

private:
    void _write(const QByteArray& bytes) {
        _check(zipWriteInFileInZip(_zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK);
    }

    void _write(const ZipEntry::File& content) {
        QFile source(content.path);
        if (source.open(QIODevice::ReadOnly)) {
            for (QByteArray chunk; !(chunk = source.read(kChunkSize)).isEmpty();) {
                _write(chunk);
            }
        }
        if (source.error() != QFileDevice::NoError) {
            throw Error(source.errorString());
        }
    }

    void _check(bool succeeded) const {
        if (!succeeded) {
            throw Error(_file.error() == QFileDevice::NoError ? _encodingFailure : _file.errorString());
        }
    }

    QSaveFile _file;
    QString _encodingFailure;
    zip_fileinfo _info{};
    zipFile _zip = nullptr;
};

} // namespace

ZipEntry ZipEntry::ofLines(QString name, const QStringList& lines) {
    return {std::move(name), lines.isEmpty() ? QByteArray() : lines.join(u'\n').toUtf8().append('\n')};
}

Task<> writeZipArchive(QString path, QList<ZipEntry> entries, QString encodingFailure) {
    return runOnWorker([path, entries, encodingFailure, time = toLocalDateTime(Clock::current().now())] {
        ZipWriter writer(path, encodingFailure, time);
        for (const ZipEntry& entry : entries) {
            writer.add(entry);
        }
        writer.commit();
    });
}

QString withZipSuffix(const QString& path) {
    return path.endsWith(u".zip", Qt::CaseInsensitive) ? path : path + u".zip"_s;
}

} // namespace quorvia
