#include "base/json.h"

#include <QHash>

#include <algorithm>

namespace quorvia {
namespace {

auto findMember(auto& members, Key key) {
    return std::ranges::find_if(members, [key](const Json::Member& member) { return key.matches(member.first); });
}

/// What is stored is there, even if it was read from where nothing was.
Json present(Json value) {
    return value.isAbsent() ? Json() : std::move(value);
}

} // namespace

template <class Container>
Container& Json::_edit() {
    auto* shared = std::get_if<std::shared_ptr<Container>>(&_value);
    if (!shared) {
        return *_value.emplace<std::shared_ptr<Container>>(std::make_shared<Container>());
    }
    if (shared->use_count() > 1) {
        *shared = std::make_shared<Container>(**shared);
    }
    return **shared;
}

const Json& Json::_absent() {
    static const Json absent = [] {
        Json value;
        value._value = Absent{};
        return value;
    }();
    return absent;
}

Json Json::object() {
    return fromMembers({});
}

Json Json::object(std::initializer_list<Entry> entries) {
    return Json().with(entries);
}

Json Json::fromMembers(Members members) {
    // Small objects, the usual case, are searched; an index keeps huge ones from taking quadratic time.
    constexpr std::size_t kIndexedFrom = 64;
    const bool indexed = members.size() >= kIndexedFrom;
    QHash<QString, qsizetype> places;

    Json result;
    Members& unique = result._edit<Members>();
    unique.reserve(members.size());
    for (auto& [name, value] : members) {
        const qsizetype end = std::ssize(unique);
        const qsizetype place = indexed ? places.value(name, end) : findMember(unique, name) - unique.begin();
        if (place == end) {
            if (indexed) {
                places.insert(name, end);
            }
            unique.emplace_back(std::move(name), Json());
        }
        unique[place].second = present(std::move(value));
    }
    return result;
}

Json Json::array(Array items) {
    Json result;
    result._edit<Array>() = std::move(items);
    return result;
}

std::optional<double> Json::asNumber() const {
    return isInteger() ? std::optional(static_cast<double>(*asInteger())) : _as<double>();
}

std::optional<QString> Json::text() const {
    if (isNull()) {
        return std::nullopt;
    }
    return isString() ? asString() : encode();
}

const Json::Array& Json::items() const {
    static const Array none;
    return isArray() ? *std::get<std::shared_ptr<Array>>(_value) : none;
}

const Json::Members& Json::members() const {
    static const Members none;
    return isObject() ? *std::get<std::shared_ptr<Members>>(_value) : none;
}

const Json& Json::operator[](Key key) const {
    const Members& all = members();
    const auto found = findMember(all, key);
    return found == all.end() ? _absent() : found->second;
}

const Json& Json::firstOf(std::initializer_list<Key> keys) const {
    for (const Key key : keys) {
        if (const Json& value = (*this)[key]; !value.isNull()) {
            return value;
        }
    }
    return _absent();
}

Json& Json::set(Key key, Json value) {
    Members& all = _edit<Members>();
    if (const auto found = findMember(all, key); found != all.end()) {
        found->second = present(std::move(value));
    } else {
        all.emplace_back(key.toString(), present(std::move(value)));
    }
    return *this;
}

Json& Json::merge(const Json& other) {
    Members all = members();
    all.insert(all.end(), other.members().begin(), other.members().end());
    return *this = fromMembers(std::move(all));
}

Json& Json::remove(Key key) {
    if (contains(key)) {
        Members& all = _edit<Members>();
        all.erase(findMember(all, key));
    }
    return *this;
}

Json& Json::append(Json item) {
    _edit<Array>().push_back(std::move(item));
    return *this;
}

Json Json::with(std::initializer_list<Entry> entries) const {
    Json result = isObject() ? *this : object();
    for (const Entry& entry : entries) {
        result.set(entry.key, entry.value);
    }
    return result;
}

bool operator==(const Json& left, const Json& right) {
    if (left.isObject() && right.isObject()) {
        const auto isInRight = [&right](const Json::Member& member) {
            const Json& other = right[member.first];
            return !other.isAbsent() && other == member.second;
        };
        return &left.members() == &right.members() ||
               (left.size() == right.size() && std::ranges::all_of(left.members(), isInRight));
    }
    if (left.isArray() && right.isArray()) {
        return left.items() == right.items();
    }
    if (left.isInteger() && right.isInteger()) {
        return left.asInteger() == right.asInteger();
    }
    if (left.isNumber()) {
        return left.asNumber() == right.asNumber();
    }
    if (left.isString()) {
        return left.asString() == right.asString();
    }
    if (left.isBool()) {
        return left.asBool() == right.asBool();
    }
    return left.isNull() && right.isNull();
}

} // namespace quorvia
