#pragma once

#include "base/task.h"
#include "core/network/http_message.h"
#include "features/chat/domain/chat_models.h"

#include <optional>

namespace quorvia {

/// A file to be sent into a conversation.
struct MediaUpload {
    KivChat chat;
    /// A local path or a file address.
    QString filePath;
    /// The name that the server shows.
    std::optional<QString> filename;
    /// The id of the local echo; may be empty.
    QString clientMessageId;
    /// Videos only. It starts again at 0 with each fall-back, and may be called after its screen is gone.
    ProgressHandler onProgress;

    void report(double fraction) const {
        if (onProgress) {
            onProgress(fraction);
        }
    }
};

struct FileFingerprint {
    QString path;
    qint64 size = 0;
    /// In lower-case hexadecimal.
    QString sha256;
};

/// Checks the upload's file, reports progress 0, and hashes the file on a worker.
/// Fails with `ApiException` when it is missing or empty.
Task<FileFingerprint> fingerprintOf(MediaUpload upload);

} // namespace quorvia
