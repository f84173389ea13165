#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace quorvia {

/// The fields of a form or a query, in order: `Form{{"uid", uid}, {"page", 1}}`. A value is kept as its text
/// form. An empty text is sent; null (or none) leaves the field out.
class Form {
public:
    using Field = std::pair<QString, QString>;

    Form() = default;
    Form(std::initializer_list<Json::Entry> entries);

    /// Reads "a=1&b=2", in which "+" is a space.
    [[nodiscard]] static Form decode(const QByteArray& encoded);

    /// Replaces a field in place or appends it; null removes it.
    Form& set(Key name, const Json& value);
    /// Sets every field of another form.
    Form& merge(const Form& other);

    [[nodiscard]] std::optional<QString> value(Key name) const;
    [[nodiscard]] const std::vector<Field>& fields() const { return _fields; }
    [[nodiscard]] bool isEmpty() const { return _fields.empty(); }

    [[nodiscard]] QByteArray encode() const;

    friend bool operator==(const Form&, const Form&) = default;

private:
    std::vector<Field> _fields;
};

/// Escapes all but ASCII letters, digits and "-._~" as UTF-8; a space becomes "+".
[[nodiscard]] QByteArray encodeFormComponent(const QString& text);

[[nodiscard]] Form queryOf(const QUrl& url);
/// The address with its whole query replaced.
[[nodiscard]] QUrl withQuery(QUrl url, const Form& query);

} // namespace quorvia
