#include "standin/http/request.h"

#include <QJsonDocument>

namespace standin {
namespace {

QString percentDecoded(const QByteArray& encoded) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

/// What stands before and after the first separator.
std::pair<QByteArray, QByteArray> cut(const QByteArray& bytes, char separator) {
    const qsizetype at = bytes.indexOf(separator);
    return at < 0 ? std::pair(bytes, QByteArray()) : std::pair(bytes.first(at), bytes.sliced(at + 1));
}

} // namespace

Fields Fields::decodeForm(const QByteArray& encoded) {
    Fields fields;
    for (QByteArray pair : encoded.split('&')) {
        if (!pair.isEmpty()) {
            const auto [name, value] = cut(pair.replace('+', ' '), '=');
            fields.add(percentDecoded(name), percentDecoded(value));
        }
    }
    return fields;
}

std::optional<QString> Fields::find(const QString& name) const {
    for (const auto& [key, value] : _pairs) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

QStringList Fields::names() const {
    QStringList names;
    for (const Pair& pair : _pairs) {
        names.append(pair.first);
    }
    return names;
}

QString Fields::text() const {
    QStringList joined;
    for (const auto& [name, value] : _pairs) {
        joined.append(name + u'=' + value);
    }
    return joined.join(u'&');
}

std::optional<Request> Request::fromHead(const QByteArray& head) {
    QByteArrayList lines = head.split('\n');
    const QByteArrayList words = lines.takeFirst().trimmed().split(' ');
    if (words.size() != 3 || !words[1].startsWith('/') || !words[2].startsWith("HTTP/1.")) {
        return std::nullopt;
    }
    const auto [path, query] = cut(words[1], '?');
    Request request{.method = QString::fromLatin1(words[0]),
                    .target = QString::fromUtf8(words[1]),
                    .path = percentDecoded(path),
                    .query = Fields::decodeForm(query)};
    for (const QByteArray& line : lines) {
        if (!line.contains(':')) {
            return std::nullopt;
        }
        const auto [name, value] = cut(line, ':');
        request.headers.add(QString::fromLatin1(name).toLower(), QString::fromUtf8(value.trimmed()));
    }
    return request;
}

bool Request::isFor(const QString& endpoint) const {
    return path == endpoint || path == kApplicationPath + endpoint;
}

bool Request::wantsWebSocket() const {
    return header("upgrade").toLower() == "websocket";
}

QString Request::cookie(const QString& name) const {
    for (const QString& pair : header("cookie").split(u';')) {
        if (pair.section(u'=', 0, 0).trimmed() == name) {
            return pair.section(u'=', 1).trimmed();
        }
    }
    return {};
}

std::optional<QString> Request::parameter(const QString& name) const {
    return form.contains(name) ? form.find(name) : query.find(name);
}

QJsonObject Request::json() const {
    return QJsonDocument::fromJson(body.bytes()).object();
}

} // namespace standin
