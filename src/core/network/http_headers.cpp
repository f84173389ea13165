/*
 * Keeps headers in a flat list and finds them through one predicate, so lookup, replacement and
 * removal agree on ignoring case. The initializer list may bring in duplicates: `value` and `set`
 * then touch the first match, while `remove` erases them all.
 */
#include "core/network/http_headers.h"

#include "base/error_hook.h"
#include "base/text.h"

#include <algorithm>

namespace quorvia {
namespace {

// The predicate holds a view of the name, so it must not outlive the name's characters.
auto named(QStringView name) {
    return [name](const HttpHeaders::Header& header) { return header.name.compare(name, Qt::CaseInsensitive) == 0; };
}

bool breaksLine(QChar character) {
    return character == u'\r' || character == u'\n' || character.isNull();
}

} // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Header> headers) : _headers(headers) {}

std::optional<QString> HttpHeaders::value(QStringView name) const {
    const auto found = std::ranges::find_if(_headers, named(name));
    return found == _headers.end() ? std::nullopt : std::optional(found->value);
}

void HttpHeaders::set(const QString& name, const QString& value) {
    if (const auto found = std::ranges::find_if(_headers, named(name)); found != _headers.end()) {
        found->value = value;
    } else {
        _headers.push_back({name, value});
    }
}

void HttpHeaders::remove(QStringView name) {
    std::erase_if(_headers, named(name));
}

// Nothing is checked when a header is added, so a sender has to call this before the headers go
// out.
void HttpHeaders::requireSingleLines() const {
    for (const auto& [name, value] : _headers) {
        if (std::ranges::any_of(name, breaksLine) || std::ranges::any_of(value, breaksLine)) {
            throw Error(u"A request header holds a line break"_s);
        }
    }
}

} // namespace quorvia
