/*
 * Merges numbered chunks in order and digests them on the way, so the final check needs no second
 * pass.
 */
#include "standin/chat/media/chunked_upload.h"

#include "standin/call.h"

namespace standin::chat {

void ChunkedUpload::add(qint64 index, const Blob& chunk) {
    require(index >= 0 && index < _chunkCount, "分片序号无效");
    if (index >= _nextChunk) {
        _early.try_emplace(index, chunk);
    }
    // With chunks 1 and 2 waiting, the arrival of 0 merges all three.
    while (const auto next = _early.extract(_nextChunk)) {
        _content.append(next.mapped());
        addToDigest(_digest, next.mapped());
        ++_nextChunk;
    }
}

bool ChunkedUpload::isIntact() const {
    return isComplete() && _content.size() == _announced.size && _digest.result().toHex() == _announced.sha256;
}

} // namespace standin::chat
