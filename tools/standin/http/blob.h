#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class QTemporaryFile;

namespace standin {

/// A run of bytes that is cheap to copy. A large one lives on disk, so that a server inside a test's process does
/// not count towards the client's memory.
class Blob {
public:
    Blob() = default;
    Blob(QByteArray bytes);
    Blob(const char* text) : Blob(QByteArray(text)) {}

    [[nodiscard]] qint64 size() const { return _size; }
    [[nodiscard]] QByteArray bytes() const { return read(0, _size); }
    [[nodiscard]] QByteArray read(qint64 offset, qint64 length) const;

    void append(const QByteArray& bytes);
    void append(const Blob& other);

private:
    struct Extent {
        qint64 offset = 0;
        qint64 length = 0;
    };

    void _spill();

    /// The bytes are the extents of the spool file, followed by the tail.
    std::shared_ptr<QTemporaryFile> _spool;
    QList<Extent> _extents;
    QByteArray _tail;
    qint64 _size = 0;
};

} // namespace standin
