#pragma once

#include "standin/chat/media/chunked_upload.h"
#include "standin/chat/state/messages.h"

#include <map>
#include <memory>
#include <optional>

namespace standin::chat {

/// A video on its way, from its announcement until its message is sent.
struct VideoTransfer {
    Id owner = 0;
    Target target;
    QString clientId;
    std::unique_ptr<ChunkedUpload> upload;
    /// How often the finished upload will still be reported as merging.
    int mergePolls = 0;
    bool delivered = false;
};

/// How the server takes uploads, and the transfers under way. An unknown image is asked for whole, an unknown video in
/// chunks.
struct Uploads {
    /// The next so many preparations answer "pending".
    int pendingPreparations = 0;
    /// How often a merge is reported as running before it ends.
    int mergePolls = 0;
    bool mergeFails = false;
    /// Whether a merged video is sent at once, or only when the client asks.
    bool deliversOnMerge = false;
    /// A larger multipart file is refused with status 413.
    std::optional<qint64> sizeLimit;

    std::map<Id, VideoTransfer> transfers;
};

} // namespace standin::chat
