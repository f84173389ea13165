#pragma once

#include "base/key.h"
#include "base/text.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ranges>
#include <utility>
#include <variant>
#include <vector>

namespace quorvia {

/// A JSON value. Copies share their data until one is changed, members keep their order, and integers stay apart
/// from doubles. Reading never fails: a member that is not there is *absent*, which is a kind of null.
class Json {
public:
    using Array = std::vector<Json>;
    using Member = std::pair<QString, Json>;
    using Members = std::vector<Member>;
    struct Entry;

    /// Deeper documents are refused.
    static constexpr int kMaxDepth = 128;

    Json() = default;
    Json(std::nullptr_t) {}
    template <std::same_as<bool> Bool>
    Json(Bool value) : _value(value) {}
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    Json(Integer value) : _value(static_cast<qint64>(value)) {}
    Json(double value) : _value(value) {}
    Json(QString value) : _value(std::move(value)) {}
    Json(const char* utf8) : _value(QString::fromUtf8(utf8)) {}
    /// None becomes null.
    template <class T>
    Json(const std::optional<T>& value) : Json(value ? Json(*value) : Json()) {}

    /// `Json::object({{"uid", 1}, {"nick", nick}})`
    [[nodiscard]] static Json object(std::initializer_list<Entry> entries);
    [[nodiscard]] static Json object();
    /// Of members with one name, the first keeps its place and the last gives the value.
    [[nodiscard]] static Json fromMembers(Members members);
    [[nodiscard]] static Json array(Array items = {});
    /// A list of a range's elements, each passed through `convert`: `Json::arrayOf(chats, &KivChat::toJson)`.
    template <std::ranges::input_range Range, class Convert = std::identity>
    [[nodiscard]] static Json arrayOf(const Range& range, Convert convert = {}) {
        Array items;
        for (const auto& element : range) {
            items.emplace_back(std::invoke(convert, element));
        }
        return array(std::move(items));
    }

    /// None unless the whole input is one JSON value. A lone surrogate escape reads as U+FFFD.
    [[nodiscard]] static std::optional<Json> parse(const QByteArray& utf8);
    [[nodiscard]] static std::optional<Json> parse(const QString& text);

    /// True for null and for an absent member.
    [[nodiscard]] bool isNull() const { return _is<std::nullptr_t>() || isAbsent(); }
    [[nodiscard]] bool isAbsent() const { return _is<Absent>(); }
    [[nodiscard]] bool isBool() const { return _is<bool>(); }
    [[nodiscard]] bool isInteger() const { return _is<qint64>(); }
    [[nodiscard]] bool isDouble() const { return _is<double>(); }
    [[nodiscard]] bool isNumber() const { return isInteger() || isDouble(); }
    [[nodiscard]] bool isString() const { return _is<QString>(); }
    [[nodiscard]] bool isArray() const { return _is<std::shared_ptr<Array>>(); }
    [[nodiscard]] bool isObject() const { return _is<std::shared_ptr<Members>>(); }

    /// The value if it is of exactly that kind.
    [[nodiscard]] std::optional<bool> asBool() const { return _as<bool>(); }
    [[nodiscard]] std::optional<qint64> asInteger() const { return _as<qint64>(); }
    [[nodiscard]] std::optional<QString> asString() const { return _as<QString>(); }
    /// The value of an integer or a double.
    [[nodiscard]] std::optional<double> asNumber() const;

    /// The text form: a text as it is, any other value as compact JSON, null as none.
    [[nodiscard]] std::optional<QString> text() const;
    [[nodiscard]] QString textOr(const QString& fallback = {}) const { return text().value_or(fallback); }

    /// Empty unless this is a list, or an object. The result lives as long as this value's data.
    [[nodiscard]] const Array& items() const;
    [[nodiscard]] const Members& members() const;
    /// The number of items or members.
    [[nodiscard]] qsizetype size() const { return std::ssize(items()) + std::ssize(members()); }

    [[nodiscard]] const Json& operator[](Key key) const;
    [[nodiscard]] bool contains(Key key) const { return !(*this)[key].isAbsent(); }
    /// The first of the members that is not null.
    [[nodiscard]] const Json& firstOf(std::initializer_list<Key> keys) const;

    /// Replaces a member in place or appends it. A value that is no object becomes an empty one first.
    Json& set(Key key, Json value);
    /// Sets every member of another object.
    Json& merge(const Json& other);
    Json& remove(Key key);
    /// A value that is no list becomes an empty one first.
    Json& append(Json item);

    /// A copy with these members set.
    [[nodiscard]] Json with(std::initializer_list<Entry> entries) const;

    /// Compact JSON.
    [[nodiscard]] QString encode() const;
    [[nodiscard]] QByteArray toUtf8() const { return encode().toUtf8(); }
    /// JSON with a line per member, indented by two spaces.
    [[nodiscard]] QString encodeIndented() const;

    /// Compares by value: 1 equals 1.0, absent equals null, and the order of members does not count.
    friend bool operator==(const Json& left, const Json& right);

private:
    struct Absent {};

    static const Json& _absent();
    template <class Container>
    Container& _edit();

    template <class T>
    bool _is() const {
        return std::holds_alternative<T>(_value);
    }
    template <class T>
    std::optional<T> _as() const {
        return _is<T>() ? std::optional<T>(std::get<T>(_value)) : std::nullopt;
    }

    std::variant<std::nullptr_t, Absent, bool, qint64, double, QString, std::shared_ptr<Array>,
                 std::shared_ptr<Members>>
        _value;
};

struct Json::Entry {
    Key key;
    Json value;
};

} // namespace quorvia
