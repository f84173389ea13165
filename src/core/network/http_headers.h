#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace quorvia {

/// HTTP headers in their order. Names compare without regard to case.
class HttpHeaders {
public:
    struct Header {
        QString name;
        QString value;

        friend bool operator==(const Header&, const Header&) = default;
    };

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Header> headers);

    [[nodiscard]] std::optional<QString> value(QStringView name) const;
    /// Replaces the header in its place, or adds it at the end.
    void set(const QString& name, const QString& value);
    void remove(QStringView name);

    /// Throws `Error` if a name or a value holds a line break or a NUL, which would let it forge further headers.
    void requireSingleLines() const;

    [[nodiscard]] auto begin() const { return _headers.begin(); }
    [[nodiscard]] auto end() const { return _headers.end(); }

    friend bool operator==(const HttpHeaders&, const HttpHeaders&) = default;

private:
    std::vector<Header> _headers;
};

} // namespace quorvia
