#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/data/upload/media_upload.h"

namespace quorvia {

/// One video on its way to the server in chunks of 2 MiB, three at a time. It leaves no temporary file behind.
class ChunkedUpload : public ApiModule {
public:
    ChunkedUpload(SessionApi api, MediaUpload upload, FileFingerprint file);

    /// Ends when the server has delivered the message.
    Task<> run();

private:
    Task<> _initialize(Form link);
    Task<> _sendChunks(QString folder);
    Task<> _sendChunk(qint64 index, QString folder);
    /// Answers whether the server has already delivered the message.
    Task<bool> _waitMediaMerged();
    void _report(double bytesInFlight) const;

    MediaUpload _media;
    FileFingerprint _file;
    QString _name;
    qint64 _chunkCount;
    QString _mediaId;
    qint64 _finishedBytes = 0;
};

} // namespace quorvia
