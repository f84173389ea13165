#include "core/network/api/transfers.h"

#include "base/files.h"
#include "base/random.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/network/api/envelope.h"
#include "core/network/api_errors.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace quorvia {
namespace {

constexpr qint64 kSlowestBytesPerSecond = 32'768;
constexpr qint64 kMaxAttachmentBytes = 20 << 20;
constexpr qsizetype kBoundaryBytes = 20;

/// Only an address has a fragment; in a file's name "#" is a character like any other.
QString lastPathSegment(const QString& source) {
    QString text = trim(source);
    if (const QUrl url(text); url.scheme() == u"http" || url.scheme() == u"https" || url.isLocalFile()) {
        text = url.path();
    }
    return trim(text.replace(u'\\', u'/').section(u'/', -1).section(u'?', 0, 0));
}

QByteArray quoted(const QString& text) {
    return '"' + text.toUtf8().replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A") + '"';
}

QByteArray partStart(const QByteArray& boundary, const QString& name) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(name);
}

QByteArray textPart(const QByteArray& boundary, const Form::Field& field) {
    const QByteArray value = field.second.toUtf8();
    const bool isAscii = value.size() == field.second.size();
    const char* type = isAscii ? "" : "\r\nContent-Type: text/plain; charset=utf-8";
    return partStart(boundary, field.first) + type + "\r\n\r\n" + value + "\r\n";
}

void requireWithinLimit(qint64 bytes) {
    if (bytes > kMaxAttachmentBytes) {
        throw ApiException(u"附件不能超过20MB"_s);
    }
}

Task<QByteArray> readBounded(HttpResponse response) {
    requireWithinLimit(parseInteger(response.headers.value(u"Content-Length").value_or(QString())).value_or(0));
    QByteArrayList chunks;
    qint64 received = 0;
    try {
        while (const std::optional<QByteArray> chunk = co_await response.readChunk()) {
            received += chunk->size();
            requireWithinLimit(received);
            chunks.append(*chunk);
        }
    } catch (const std::exception& failure) {
        if (isRecoverableNetworkError(failure)) {
            throw ApiException::connectionFailure();
        }
        throw;
    }
    co_return chunks.join();
}

} // namespace

Duration multipartUploadTimeoutForBytes(qint64 bytes) {
    const qint64 seconds = bytes < 1 ? 0 : (bytes - 1) / kSlowestBytesPerSecond + 1;
    return std::clamp<std::chrono::seconds>(std::chrono::seconds(seconds) + 45s, 2min, 1h);
}

QString multipartFilename(const std::optional<QString>& preferred, const QString& source) {
    for (const QString& candidate : {preferred.value_or(QString()), source}) {
        if (QString name = lastPathSegment(candidate); !name.isEmpty()) {
            return name;
        }
    }
    return u"upload.bin"_s;
}

Task<UploadContent> contentOf(MultipartUpload upload) {
    const QString path = upload.fileBytes ? QString() : localFilePath(upload.filePath);
    UploadContent content{.filename = multipartFilename(upload.filename, path)};
    if (upload.fileBytes) {
        content.size = upload.fileBytes->size();
        content.body = *upload.fileBytes;
    } else {
        content.size = co_await runOnWorker([path] {
            const QFileInfo file(path);
            return file.isFile() ? file.size() : throw ApiException(u"上传文件不存在"_s);
        });
        content.body = FileContent{.path = path, .size = content.size};
    }
    if (content.size < 1) {
        throw ApiException(u"上传文件为空"_s);
    }
    co_return content;
}

void attachMultipartBody(HttpRequest& request, const MultipartUpload& upload, const UploadContent& content,
                         Random& random) {
    const QByteArray boundary = "quorvia-" + random.bytes(kBoundaryBytes).toHex();
    const QByteArray mimeType = upload.mimeType.value_or(u"application/octet-stream"_s).toUtf8().simplified();

    QByteArray opening;
    for (const Form::Field& field : upload.fields.fields()) {
        opening += textPart(boundary, field);
    }
    opening += partStart(boundary, upload.fieldName) + "; filename=" + quoted(content.filename) +
               "\r\nContent-Type: " + mimeType + "\r\n\r\n";

    request.method = HttpMethod::post;
    request.headers.set(u"Content-Type"_s, u"multipart/form-data; boundary="_s + QString::fromLatin1(boundary));
    request.body = {opening, content.body, QByteArray("\r\n--" + boundary + "--\r\n")};
    request.timeouts.head = multipartUploadTimeoutForBytes(content.size);
    request.onUploadProgress = upload.onProgress;
}

Task<QByteArray> readAttachment(HttpResponse response, Instant now) {
    requireServedStatus(response, now);
    QByteArray body = co_await readBounded(response);
    if (response.headers.value(u"Content-Type").value_or(QString()).contains(u"json", Qt::CaseInsensitive)) {
        rejectWithEnvelope({response, body}, u"附件下载失败"_s);
    }
    if (!response.isSuccess()) {
        throw ApiException(u"附件下载失败（HTTP %1）"_s.arg(response.statusCode), {.statusCode = response.statusCode});
    }
    if (body.isEmpty()) {
        throw ApiException(u"附件内容为空"_s);
    }
    co_return body;
}

} // namespace quorvia
