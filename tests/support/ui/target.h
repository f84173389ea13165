#pragma once

#include <QString>

#include <cstddef>

namespace quorvia::testing {

/// Names something on the screen by its visible text or accessible name.
struct Target {
    Target(QString name) : text(std::move(name)) {}
    template <std::size_t N>
    Target(const char (&name)[N]) : text(QString::fromUtf8(name)) {}

    /// The one nearest to another text: `Target("同意").beside("张三")`.
    [[nodiscard]] Target beside(QString other) const {
        Target target = *this;
        target.neighbour = std::move(other);
        return target;
    }

    /// Among several, counted from 0 in reading order.
    [[nodiscard]] Target nth(int position) const {
        Target target = *this;
        target.index = position;
        return target;
    }

    QString text;
    QString neighbour;
    int index = -1;
    bool partial = false;
};

/// Matches any text that holds this one.
[[nodiscard]] inline Target containing(QString text) {
    Target target(std::move(text));
    target.partial = true;
    return target;
}

} // namespace quorvia::testing
