#pragma once

#include "standin/http/request.h"

namespace standin {

/// Reads a multipart body as it arrives, into a request's form and files.
class MultipartReader {
public:
    /// None when the content type is not multipart.
    [[nodiscard]] static std::optional<MultipartReader> forContentType(const QString& contentType);

    void feed(const QByteArray& bytes, Request& request);
    /// Whether the closing delimiter was seen.
    [[nodiscard]] bool isComplete() const { return _state == State::Complete; }

private:
    enum class State { Content, Headers, Complete };

    explicit MultipartReader(const QByteArray& boundary) : _delimiter("\r\n--" + boundary) {}

    bool _readContent(Request& request);
    bool _readHeaders();

    QByteArray _delimiter;
    /// Begins with a line break so that the first delimiter looks like the others.
    QByteArray _pending = "\r\n";
    State _state = State::Content;
    Upload _part;
    bool _partIsFile = false;
};

} // namespace standin
