#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "core/network/api_client.h"
#include "core/network/http_client.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The bodies of uploads and attachment downloads.
namespace quorvia {

/// Two minutes to an hour, enough for 32 KiB a second.
[[nodiscard]] Duration multipartUploadTimeoutForBytes(qint64 bytes);

/// The last segment of the preferred name, else of the path that the content came from, else "upload.bin".
[[nodiscard]] QString multipartFilename(const std::optional<QString>& preferred, const QString& source);

/// The file of an upload.
struct UploadContent {
    HttpBodySegment body;
    qint64 size = 0;
    QString filename;
};

/// Fails with `ApiException` if the file is missing or empty.
Task<UploadContent> contentOf(MultipartUpload upload);

/// Makes the request a POST of the upload's fields and content.
void attachMultipartBody(HttpRequest& request, const MultipartUpload& upload, const UploadContent& content,
                         Random& random);

/// The bytes of an attachment. Fails with `ApiException` for a refusal, any JSON body, or more than 20 MiB.
Task<QByteArray> readAttachment(HttpResponse response, Instant now);

} // namespace quorvia
