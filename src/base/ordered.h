#pragma once

#include <QList>

#include <initializer_list>
#include <list>
#include <ranges>
#include <unordered_map>
#include <utility>

namespace quorvia {

/// A map that iterates in the order its keys were first inserted. Every operation takes constant time, and
/// references stay valid until their entry is removed.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<const K, V>;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) {
        for (const auto& [key, value] : other) {
            set(key, value);
        }
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap other) noexcept {
        _entries.swap(other._entries);
        _index.swap(other._index);
        return *this;
    }

    /// A key that is already there keeps its place.
    V& set(const K& key, V value) {
        if (V* const existing = find(key)) {
            return *existing = std::move(value);
        }
        const auto entry = _entries.emplace(_entries.end(), key, std::move(value));
        _index.emplace(key, entry);
        return entry->second;
    }
    V& operator[](const K& key) {
        V* const existing = find(key);
        return existing ? *existing : set(key, V());
    }

    [[nodiscard]] V* find(const K& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    [[nodiscard]] const V* find(const K& key) const {
        const auto found = _index.find(key);
        return found == _index.end() ? nullptr : &found->second->second;
    }
    [[nodiscard]] bool contains(const K& key) const { return _index.contains(key); }

    /// Answers whether the key was there.
    bool remove(const K& key) {
        const auto found = _index.extract(key);
        if (found) {
            _entries.erase(found.mapped());
        }
        return !found.empty();
    }
    void clear() { *this = {}; }

    [[nodiscard]] qsizetype size() const { return std::ssize(_entries); }
    [[nodiscard]] bool isEmpty() const { return _entries.empty(); }

    auto begin() { return _entries.begin(); }
    auto end() { return _entries.end(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::list<Entry> _entries;
    std::unordered_map<K, typename std::list<Entry>::iterator> _index;
};

/// A set that iterates in the order its values were first inserted.
template <class T>
class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> values) { insertAll(values); }

    /// Answers whether the value was new.
    bool insert(const T& value) {
        const qsizetype before = size();
        _map.set(value, {});
        return size() > before;
    }
    template <std::ranges::input_range Range>
    void insertAll(const Range& values) {
        for (const T& value : values) {
            insert(value);
        }
    }
    bool remove(const T& value) { return _map.remove(value); }
    void clear() { _map.clear(); }

    [[nodiscard]] bool contains(const T& value) const { return _map.contains(value); }
    [[nodiscard]] qsizetype size() const { return _map.size(); }
    [[nodiscard]] bool isEmpty() const { return _map.isEmpty(); }
    [[nodiscard]] QList<T> toList() const {
        QList<T> values;
        values.reserve(size());
        for (const T& value : *this) {
            values.append(value);
        }
        return values;
    }

    auto begin() const { return std::views::keys(_map).begin(); }
    auto end() const { return std::views::keys(_map).end(); }

private:
    struct Present {};

    OrderedMap<T, Present> _map;
};

} // namespace quorvia
