#include "base/json.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace quorvia {
namespace {

constexpr qsizetype kEscapeSize = 6;

/// The code unit of the `\uXXXX` escape at a place, or 0.
char16_t escapedUnit(const QByteArray& json, qsizetype at) {
    if (at + kEscapeSize > json.size() || json[at] != '\\' || json[at + 1] != 'u') {
        return 0;
    }
    const char* const end = json.constData() + at + kEscapeSize;
    std::uint16_t unit = 0;
    return std::from_chars(end - 4, end, unit, 16).ptr == end ? unit : 0;
}

/// Servers cut texts in the middle of an emoji. The parser would refuse the whole document for it.
QByteArray withoutLoneSurrogates(QByteArray json) {
    for (qsizetype at = json.indexOf('\\'); at >= 0; at = json.indexOf('\\', at + 2)) {
        const char16_t unit = escapedUnit(json, at);
        if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(escapedUnit(json, at + kEscapeSize))) {
            at += kEscapeSize;
        } else if (QChar::isSurrogate(unit)) {
            json.replace(at + 2, 4, "fffd");
        }
    }
    return json;
}

QString toText(const std::string& utf8) {
    // Qt takes a leading U+FEFF for a byte-order mark, but here it belongs to the text.
    const QString text = QString::fromStdString(utf8);
    return utf8.starts_with("\xEF\xBB\xBF") ? QChar(QChar::ByteOrderMark) + text : text;
}

class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    Json result;

    bool null() override { return _add(nullptr); }
    bool boolean(bool value) override { return _add(value); }
    bool number_integer(number_integer_t value) override { return _add(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return std::in_range<qint64>(value) ? _add(value) : _add(static_cast<double>(value));
    }
    bool number_float(number_float_t value, const string_t&) override { return _add(value); }
    bool string(string_t& value) override { return _add(toText(value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return _open(); }
    bool key(string_t& name) override {
        _containers.back().members.emplace_back(toText(name), Json());
        return true;
    }
    bool end_object() override { return _close(Json::fromMembers(std::move(_containers.back().members))); }
    bool start_array(std::size_t) override { return _open(); }
    bool end_array() override { return _close(Json::array(std::move(_containers.back().items))); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

private:
    /// A value goes to the last member, as its key came first; without members the container is a list.
    struct Container {
        Json::Members members;
        Json::Array items;
    };

    bool _open() {
        _containers.emplace_back();
        return _containers.size() <= Json::kMaxDepth;
    }

    bool _close(Json value) {
        _containers.pop_back();
        return _add(std::move(value));
    }

    bool _add(Json value) {
        if (_containers.empty()) {
            result = std::move(value);
        } else if (Container& container = _containers.back(); container.members.empty()) {
            container.items.push_back(std::move(value));
        } else {
            container.members.back().second = std::move(value);
        }
        return true;
    }

    std::vector<Container> _containers;
};

} // namespace

std::optional<Json> Json::parse(const QByteArray& utf8) {
    // The parser would take a NUL for the end of the input.
    if (utf8.contains('\0')) {
        return std::nullopt;
    }
    const QByteArray json = withoutLoneSurrogates(utf8);
    Builder builder;
    if (!nlohmann::json::sax_parse(json.cbegin(), json.cend(), &builder)) {
        return std::nullopt;
    }
    return std::move(builder.result);
}

std::optional<Json> Json::parse(const QString& text) {
    return parse(text.toUtf8());
}

} // namespace quorvia
