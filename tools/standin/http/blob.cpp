#include "standin/http/blob.h"

#include <QTemporaryFile>

#include <algorithm>
#include <stdexcept>

namespace standin {
namespace {

constexpr qsizetype kLargestTail = 64 * 1024;

/// One append-only file serves all blobs of a thread, as a file for each would use up the descriptors.
std::shared_ptr<QTemporaryFile> sharedSpool() {
    thread_local std::weak_ptr<QTemporaryFile> current;
    std::shared_ptr<QTemporaryFile> spool = current.lock();
    if (!spool) {
        current = spool = std::make_shared<QTemporaryFile>();
        if (!spool->open()) {
            throw std::runtime_error("The stand-in cannot make its spool file");
        }
    }
    return spool;
}

} // namespace

Blob::Blob(QByteArray bytes) : _tail(std::move(bytes)), _size(_tail.size()) {}

QByteArray Blob::read(qint64 offset, qint64 length) const {
    QByteArray result;
    for (const Extent& extent : _extents) {
        if (offset < extent.length && result.size() < length) {
            _spool->seek(extent.offset + offset);
            result += _spool->read(std::min(extent.length - offset, length - result.size()));
        }
        offset = std::max<qint64>(0, offset - extent.length);
    }
    return result + _tail.mid(offset, length - result.size());
}

void Blob::append(const QByteArray& bytes) {
    _tail += bytes;
    _size += bytes.size();
    if (_tail.size() > kLargestTail || _spool) {
        _spill();
    }
}

void Blob::append(const Blob& other) {
    if (other._spool) {
        _spill();
        _extents += other._extents;
        _size += other._size - other._tail.size();
    }
    append(other._tail);
}

void Blob::_spill() {
    if (!_spool) {
        _spool = sharedSpool();
    }
    const qint64 end = _spool->size();
    if (!_spool->seek(end) || _spool->write(_tail) != _tail.size()) {
        throw std::runtime_error("The stand-in cannot write its spool file");
    }
    if (!_extents.isEmpty() && _extents.last().offset + _extents.last().length == end) {
        _extents.last().length += _tail.size();
    } else {
        _extents.append({end, _tail.size()});
    }
    _tail.clear();
}

} // namespace standin
