/*
 * Sends one video in pieces and has the server put them together. run() first obtains a media id,
 * then cuts, hashes and sends the chunks in batches through a temporary folder, waits for the
 * merge, and submits the message unless the server has already consumed the media. The coroutines
 * of a batch share _mediaId and _finishedBytes: each finished chunk adds its size and may replace
 * the id, which the later requests then use. Progress follows the bytes sent and reaches 1 only at
 * the very end of run().
 */
#include "features/chat/data/upload/chunked_upload.h"

#include "base/async.h"
#include "base/files.h"
#include "base/worker.h"
#include "core/config/build_settings.h"
#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace quorvia {
namespace {

constexpr qint64 kChunkSize = 2 * 1024 * 1024;
constexpr qint64 kChunksAtOnce = 3;
// The polls are a second apart, so the wait for a merge lasts about ten minutes, plus the time of
// the requests themselves.
constexpr int kMaxMergePolls = 600;
/// The last hundredth is kept for the server's merge.
constexpr double kProgressBeforeMerge = 0.99;

struct MergeStatus {
    static constexpr int kMerged = 2;
    static constexpr int kFailed = 3;
    static constexpr int kExpired = 4;
};

QString uploadName(const MediaUpload& upload) {
    const QString& path = upload.filePath;
    const QString lastComponent = fileNameOf(path);
    // A blank name counts as none, and the last part of the path then takes its place.
    for (const QString& name : {upload.filename.value_or(QString()), lastComponent}) {
        if (!isBlank(name)) {
            return trim(name);
        }
    }
    return u"upload"_s;
}

QString mediaIdFromResponse(const Json& reply) {
    // The id may lie in an object under "data", be the plain value of "data" itself, or stand at
    // the top of the reply.
    const Json& data = reply["data"];
    return data.isObject() ? firstText(data, {"mediaId", "id", "value"})
                           : firstText({plainValue(data), reply["mediaId"], reply["id"]});
}

QString createFolder(const QString& parent) {
    QDir().mkpath(parent);
    QTemporaryDir folder(parent + u"/kiv_upload_XXXXXX"_s);
    if (!folder.isValid()) {
        throw FileException(parent, folder.errorString());
    }
    // The folder has to outlive this object, which would otherwise delete it on return. From here
    // on run() is responsible for removing it.
    folder.setAutoRemove(false);
    return folder.path();
}

/// Copies one chunk into its own file, a block at a time, and answers its digest.
QString writeChunk(const QString& sourcePath, qint64 offset, qint64 size, const QString& partPath) {
    constexpr qint64 kBlockSize = 64 * 1024;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly) || !source.seek(offset)) {
        throw FileException(sourcePath, source.errorString());
    }
    QFile part(partPath);
    // Without a buffer, a full disk shows in the result of write() below and not in a later flush.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw FileException(partPath, part.errorString());
    }

    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (part.pos() < size) {
        // The last block is cut to what is left of the chunk, since the source usually goes on
        // after it.
        const QByteArray block = source.read(std::min(kBlockSize, size - part.pos()));
        // The source ended before the chunk was full, for example because the file has shrunk
        // since it was measured. Without this check the loop would not end.
        if (block.isEmpty()) {
            throw FileException(sourcePath, u"文件读取不完整"_s);
        }
        if (part.write(block) != block.size()) {
            throw FileException(partPath, part.errorString());
        }
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// The members are initialised in the order of their declaration, so _name may read _media and
// _chunkCount may read _file. The count is rounded up: 5 MiB give three chunks, and exactly 4 MiB
// give two.
ChunkedUpload::ChunkedUpload(SessionApi api, MediaUpload upload, FileFingerprint file)
    : ApiModule(std::move(api)),
      _media(std::move(upload)),
      _file(std::move(file)),
      _name(uploadName(_media)),
      _chunkCount((_file.size + kChunkSize - 1) / kChunkSize) {}

Task<> ChunkedUpload::run() {
    _media.report(0);
    const Form link = chatlinkidQuery(chatFields(_media.chat));
    co_await _initialize(link);

    const QString folder =
        co_await runOnWorker([parent = BuildSettings::current().temporaryFolder] { return createFolder(parent); });
    // The task is awaited twice. The first wait only lets it finish, so that the folder is removed
    // after a failure too; the second passes the failure on to the caller.
    const Task<> sending = _sendChunks(folder);
    co_await settled(sending);
    co_await runOnWorker([folder] { QDir(folder).removeRecursively(); });
    co_await sending;

    // Submitting media that the server has consumed would ask for the same message again.
    if (!co_await _waitMediaMerged()) {
        co_await _submit(u"/chat/sendMediaMsg.tio_x"_s, Form{{"mediaId", _mediaId}}.merge(link), link);
    }
    _media.report(1);
}

Task<> ChunkedUpload::_initialize(Form link) {
    const Form fields = Form(link).merge({
        {"contentType", ContentType::kVideo},
        {"filename", _name},
        {"fileSize", _file.size},
        {"totalChunks", _chunkCount},
        {"fileSha256", _file.sha256},
        {"clientMessageId", unlessEmpty(_media.clientMessageId)},
    });
    _mediaId = mediaIdFromResponse(co_await _post(u"/chat/initUpload.tio_x"_s, fields, link));
    // Every later request names this id, so there is no going on without it.
    if (_mediaId.isEmpty()) {
        throw ApiException(u"上传初始化失败"_s);
    }
}

Task<> ChunkedUpload::_sendChunks(QString folder) {
    // Seven chunks go as 0 to 2, 3 to 5, and 6. A batch starts only after the one before it is
    // done, so the part files need no more than 6 MiB at a time.
    for (qint64 first = 0; first < _chunkCount; first += kChunksAtOnce) {
        std::vector<Task<>> batch;
        for (qint64 index = first; index < std::min(first + kChunksAtOnce, _chunkCount); ++index) {
            batch.push_back(_sendChunk(index, folder));
        }
        co_await whenAll(batch);
    }
}

Task<> ChunkedUpload::_sendChunk(qint64 index, QString folder) {
    const qint64 offset = index * kChunkSize;
    // The last chunk takes what is left: in a file of 5 MiB, chunk 2 starts at 4 MiB and is 1 MiB
    // long.
    const qint64 size = std::min(kChunkSize, _file.size - offset);
    const QString partPath = folder + u"/%1.part"_s.arg(index);
    const QString digest = co_await runOnWorker(
        [source = _file.path, offset, size, partPath] { return writeChunk(source, offset, size, partPath); });

    // The progress handler uses this object and may be called late, so it holds a shared pointer
    // to it. An instance must therefore be owned by a std::shared_ptr before run() is called.
    const Json reply = co_await _upload(
        u"/chat/uploadChunk.tio_x"_s,
        {
            .fields =
                {{"mediaId", _mediaId}, {"chunkIndex", index}, {"totalChunks", _chunkCount}, {"chunkSha256", digest}},
            .fieldName = u"uploadFile"_s,
            .filePath = partPath,
            .filename = _name + u".part%1"_s.arg(index),
            .onProgress = [this, keptAlive = shared_from_this(), size](double fraction) { _report(fraction * size); },
        });
    _finishedBytes += size;
    _report(0);
    // A reply without an id keeps the one in use.
    _mediaId = firstText({mediaIdFromResponse(reply), _mediaId});
    // A long video would otherwise lie on the disk twice.
    co_await runOnWorker([partPath] { QFile::remove(partPath); });
}

Task<bool> ChunkedUpload::_waitMediaMerged() {
    for (int poll = 0; poll < kMaxMergePolls; ++poll) {
        const Json reply = co_await _get(u"/chat/uploadStatus.tio_x"_s, {{"mediaId", _mediaId}});
        // The status fields may lie under "data" or at the top of the reply.
        const Json& state = reply["data"].isObject() ? reply["data"] : reply;
        const qint64 status = intValue(state["status"]);
        // This is asked before the status, so delivered media count as a success whatever their
        // merge status says.
        if (intValue(state["consumed"]) == 1) {
            co_return true;
        }
        // Merged but not consumed: the answer is false, and run() submits the message. Running out
        // of polls ends in the same way.
        if (status == MergeStatus::kMerged) {
            break;
        }
        if (status == MergeStatus::kFailed || status == MergeStatus::kExpired) {
            throw ApiException(u"媒体文件合并失败"_s);
        }
        co_await _clock().delay(1s);
    }
    co_return false;
}

void ChunkedUpload::_report(double bytesInFlight) const {
    // With 2 MiB finished and 1 MiB in flight, a file of 5 MiB reports 0.6. The size must not be
    // 0, which checkedFile() ensures for a fingerprint made by fingerprintOf().
    _media.report(std::clamp((_finishedBytes + bytesInFlight) / _file.size, 0.0, kProgressBeforeMerge));
}

} // namespace quorvia
