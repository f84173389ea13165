#pragma once

#include "standin/http/blob.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace standin {

class Listener;

/// Where the enterprise API sits on a listener.
inline constexpr QLatin1StringView kApplicationPath("/vuruv");

/// Names and values in the order in which they arrived. A name may repeat.
class Fields {
public:
    using Pair = std::pair<QString, QString>;

    Fields() = default;
    Fields(std::initializer_list<Pair> pairs) : _pairs(pairs) {}
    [[nodiscard]] static Fields decodeForm(const QByteArray& encoded);

    void add(QString name, QString value) { _pairs.append({std::move(name), std::move(value)}); }

    [[nodiscard]] std::optional<QString> find(const QString& name) const;
    [[nodiscard]] bool contains(const QString& name) const { return find(name).has_value(); }
    /// The first value of that name, or the empty text.
    [[nodiscard]] QString operator[](const QString& name) const { return find(name).value_or(QString()); }
    [[nodiscard]] QStringList names() const;
    [[nodiscard]] const QList<Pair>& pairs() const { return _pairs; }
    /// "a=1&b=2" without any escaping, which makes a whole form easy to compare.
    [[nodiscard]] QString text() const;

    bool operator==(const Fields&) const = default;

private:
    QList<Pair> _pairs;
};

/// A file part of a multipart request.
struct Upload {
    QString field;
    /// As it stands between the quotes of the part's header.
    QString fileName;
    QString contentType;
    Blob content;
};

struct Request {
    QString method;
    /// Path and query as they were sent.
    QString target;
    /// Percent-decoded.
    QString path;
    Fields query;
    /// The names are in lower case.
    Fields headers;
    /// Empty for a multipart request, whose parts are in `form` and `files`.
    Blob body;
    Fields form;
    QList<Upload> files;
    const Listener* listener = nullptr;

    /// Reads a request line and its headers; none when they are malformed.
    [[nodiscard]] static std::optional<Request> fromHead(const QByteArray& head);

    /// Whether the path is that one, with or without the application path in front.
    [[nodiscard]] bool isFor(const QString& endpoint) const;
    [[nodiscard]] bool wantsWebSocket() const;
    [[nodiscard]] QString header(const QString& name) const { return headers[name.toLower()]; }
    [[nodiscard]] QString cookie(const QString& name) const;
    /// A form field, or else a query parameter.
    [[nodiscard]] std::optional<QString> parameter(const QString& name) const;
    [[nodiscard]] QJsonObject json() const;
};

} // namespace standin
