#include "base/form.h"

#include <QByteArrayList>

#include <algorithm>

namespace quorvia {
namespace {

auto findField(auto& fields, Key name) {
    return std::ranges::find_if(fields, [name](const Form::Field& field) { return name.matches(field.first); });
}

QString decodeComponent(QByteArray encoded) {
    return QUrl::fromPercentEncoding(encoded.replace('+', ' '));
}

} // namespace

Form::Form(std::initializer_list<Json::Entry> entries) {
    for (const Json::Entry& entry : entries) {
        set(entry.key, entry.value);
    }
}

Form Form::decode(const QByteArray& encoded) {
    Form form;
    for (const QByteArray& field : encoded.split('&')) {
        if (!field.isEmpty()) {
            const qsizetype nameEnd = field.contains('=') ? field.indexOf('=') : field.size();
            form.set(decodeComponent(field.left(nameEnd)), decodeComponent(field.mid(nameEnd + 1)));
        }
    }
    return form;
}

Form& Form::set(Key name, const Json& value) {
    const auto found = findField(_fields, name);
    const std::optional<QString> text = value.text();
    if (found == _fields.end()) {
        if (text) {
            _fields.emplace_back(name.toString(), *text);
        }
    } else if (text) {
        found->second = *text;
    } else {
        _fields.erase(found);
    }
    return *this;
}

Form& Form::merge(const Form& other) {
    for (const auto& [name, text] : other._fields) {
        set(name, text);
    }
    return *this;
}

std::optional<QString> Form::value(Key name) const {
    const auto found = findField(_fields, name);
    return found == _fields.end() ? std::nullopt : std::optional(found->second);
}

QByteArray Form::encode() const {
    QByteArrayList parts;
    for (const auto& [name, text] : _fields) {
        parts.append(encodeFormComponent(name) + '=' + encodeFormComponent(text));
    }
    return parts.join('&');
}

QByteArray encodeFormComponent(const QString& text) {
    return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
}

Form queryOf(const QUrl& url) {
    return Form::decode(url.query(QUrl::FullyEncoded).toLatin1());
}

QUrl withQuery(QUrl url, const Form& query) {
    url.setQuery(query.isEmpty() ? QString() : QString::fromLatin1(query.encode()), QUrl::StrictMode);
    return url;
}

} // namespace quorvia
