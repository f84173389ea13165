#include "standin/http/multipart_reader.h"

#include <QRegularExpression>

namespace standin {

std::optional<MultipartReader> MultipartReader::forContentType(const QString& contentType) {
    static const QRegularExpression pattern(R"(^multipart/form-data;.*boundary="?([^";]+))");
    const QRegularExpressionMatch match = pattern.match(contentType);
    return match.hasMatch() ? std::optional(MultipartReader(match.captured(1).toUtf8())) : std::nullopt;
}

void MultipartReader::feed(const QByteArray& bytes, Request& request) {
    _pending += bytes;
    for (bool progressed = true; progressed && !isComplete();) {
        progressed = _state == State::Content ? _readContent(request) : _readHeaders();
    }
}

bool MultipartReader::_readContent(Request& request) {
    const qsizetype end = _pending.indexOf(_delimiter);
    // Without a delimiter, the last bytes may be the start of one.
    const qsizetype certain = end >= 0 ? end : std::max<qsizetype>(0, _pending.size() - _delimiter.size());
    _part.content.append(_pending.first(certain));
    _pending.remove(0, end >= 0 ? end + _delimiter.size() : certain);
    if (end < 0) {
        return false;
    }
    if (_partIsFile) {
        request.files.append(_part);
    } else if (!_part.field.isEmpty()) {
        request.form.add(_part.field, QString::fromUtf8(_part.content.bytes()));
    }
    _state = State::Headers;
    return true;
}

bool MultipartReader::_readHeaders() {
    static const QRegularExpression name(R"re(;\s*name="((?:[^"\\]|\\.)*)")re");
    static const QRegularExpression fileName(R"re(;\s*filename="((?:[^"\\]|\\.)*)")re");
    static const QRegularExpression type(R"(\ncontent-type:\s*([^\r]*))", QRegularExpression::CaseInsensitiveOption);

    if (_pending.startsWith("--")) {
        _state = State::Complete;
        return false;
    }
    const qsizetype end = _pending.indexOf("\r\n\r\n");
    if (end < 0) {
        return false;
    }
    const QString headers = QString::fromUtf8(_pending.first(end));
    const QRegularExpressionMatch file = fileName.match(headers);
    _part = {name.match(headers).captured(1), file.captured(1), type.match(headers).captured(1)};
    _partIsFile = file.hasMatch();
    _pending.remove(0, end + 4);
    _state = State::Content;
    return true;
}

} // namespace standin
