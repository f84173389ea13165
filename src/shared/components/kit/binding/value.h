#pragma once

#include <QString>

#include <concepts>
#include <functional>
#include <ranges>
#include <type_traits>
#include <utility>

namespace quorvia::ui {

using Action = std::function<void()>;

template <class T>
class State;

/// A property of a control: a constant, a `State`, or a function that is asked again at every sync.
template <class T>
class Value {
public:
    Value() = default;

    template <class From>
        requires(!std::invocable<From&> && std::convertible_to<From, T>)
    Value(From&& constant) : _constant(std::forward<From>(constant)) {}

    template <class Read>
        requires(!std::same_as<Read, Value> && std::is_invocable_r_v<T, Read&>)
    Value(Read read) : _read(std::move(read)) {}

    template <std::convertible_to<T> Held>
    Value(const State<Held>& state) : _read([&state]() -> T { return state(); }) {}

    [[nodiscard]] T operator()() const { return _read ? _read() : _constant; }
    [[nodiscard]] bool isBound() const { return bool(_read); }
    /// Whether it is bound or differs from the default: an optional part of a control is built only then.
    [[nodiscard]] bool isGiven() const { return isBound() || !(_constant == T{}); }

private:
    T _constant{};
    std::function<T()> _read;
};

using Text = Value<QString>;
using Condition = Value<bool>;

template <class... Types>
[[nodiscard]] bool anyBound(const Value<Types>&... values) {
    return (values.isBound() || ...);
}

[[nodiscard]] inline Condition isNotEmpty(const Text& text) {
    return text.isBound() ? Condition([text] { return !text().isEmpty(); }) : Condition(!text().isEmpty());
}

/// Whether `==` really compiles; the standard containers claim it whatever they hold.
template <class T>
consteval bool isComparable() {
    if constexpr (std::ranges::range<T>) {
        return std::equality_comparable<T> && isComparable<std::ranges::range_value_t<T>>();
    } else if constexpr (requires(T pair) { pair.first, pair.second; }) {
        return isComparable<decltype(T::first)>() && isComparable<decltype(T::second)>();
    } else if constexpr (requires(T optional) { optional.has_value(), *optional; }) {
        return isComparable<typename T::value_type>();
    } else {
        return std::equality_comparable<T>;
    }
}

} // namespace quorvia::ui
