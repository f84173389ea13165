#pragma once

#include "standin/chat/media/media_store.h"

#include <QCryptographicHash>

#include <map>

namespace standin::chat {

/// A file that arrives in numbered chunks, in any order. Each is merged as soon as those before it are there.
class ChunkedUpload {
public:
    /// `announced` holds the size and the digest that the whole file must have.
    ChunkedUpload(Asset announced, qint64 chunkCount) : _announced(std::move(announced)), _chunkCount(chunkCount) {}

    /// A chunk that was received before is ignored.
    void add(qint64 index, const Blob& chunk);

    bool isComplete() const { return _nextChunk == _chunkCount; }
    /// Whether the merged file is the one that was announced.
    bool isIntact() const;
    const Asset& announced() const { return _announced; }
    const Blob& content() const { return _content; }

private:
    Asset _announced;
    qint64 _chunkCount;
    qint64 _nextChunk = 0;
    std::map<qint64, Blob> _early;
    Blob _content;
    QCryptographicHash _digest{QCryptographicHash::Sha256};
};

} // namespace standin::chat
