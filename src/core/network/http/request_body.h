#pragma once

#include "core/network/http_message.h"

#include <QFile>
#include <QIODevice>

#include <cstddef>

namespace quorvia {

/// Hands a request's body to Qt chunk by chunk, once.
class RequestBody final : public QIODevice {
    Q_OBJECT

public:
    explicit RequestBody(HttpBody segments);

    [[nodiscard]] qint64 length() const { return _length; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return _length - _handedOn; }
    /// Qt rewinds a body to repeat a request whose connection closed, though the server may have acted on it.
    bool reset() override { return false; }

signals:
    /// A file is gone or shorter than declared.
    void failed();

protected:
    qint64 readData(char* data, qint64 capacity) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 _read(const QByteArray& bytes, char* data, qint64 count) const;
    qint64 _read(const FileContent& content, char* data, qint64 count);

    HttpBody _segments;
    qint64 _length = 0;
    qint64 _handedOn = 0;
    std::size_t _segment = 0;
    qint64 _offset = 0;
    QFile _file;
};

} // namespace quorvia
