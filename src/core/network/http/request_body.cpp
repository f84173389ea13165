/*
 * Presents byte arrays and files as one sequential, read-only device whose length is the sum of
 * the declared sizes. A segment index and an offset carry over between reads, so a read may stop
 * and resume anywhere, even across segments.
 */
#include "core/network/http/request_body.h"

#include <algorithm>

namespace quorvia {
namespace {

qint64 sizeOf(const HttpBodySegment& segment) {
    const auto* file = std::get_if<FileContent>(&segment);
    return file ? file->size : std::get<QByteArray>(segment).size();
}

} // namespace

RequestBody::RequestBody(HttpBody segments) : _segments(std::move(segments)) {
    for (const HttpBodySegment& segment : _segments) {
        _length += sizeOf(segment);
    }
    open(ReadOnly | Unbuffered);
}

qint64 RequestBody::readData(char* data, qint64 capacity) {
    qint64 filled = 0;
    while (filled < capacity && _segment < _segments.size()) {
        const qint64 count = std::min(capacity - filled, sizeOf(_segments[_segment]) - _offset);
        // The segment is used up or was empty from the start. Closing the file here makes `_read`
        // open the next one under its own path.
        if (count == 0) {
            _file.close();
            ++_segment;
            _offset = 0;
            continue;
        }
        const qint64 read =
            std::visit([&](const auto& segment) { return _read(segment, data + filled, count); }, _segments[_segment]);
        // A 0 means the file ended before its declared size. Bytes gathered earlier in this call
        // are still returned.
        if (read <= 0) {
            emit failed();
            break;
        }
        _offset += read;
        filled += read;
    }
    _handedOn += filled;
    return filled;
}

qint64 RequestBody::_read(const QByteArray& bytes, char* data, qint64 count) const {
    std::copy_n(bytes.constData() + _offset, count, data);
    return count;
}

qint64 RequestBody::_read(const FileContent& content, char* data, qint64 count) {
    if (!_file.isOpen()) {
        _file.setFileName(content.path);
        if (!_file.open(ReadOnly | Unbuffered)) {
            return -1;
        }
    }
    return _file.read(data, count);
}

} // namespace quorvia
