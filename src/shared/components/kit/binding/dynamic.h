#pragma once

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/binding/state.h"
#include "shared/components/kit/layout/boxes.h"

#include <optional>
#include <vector>

namespace quorvia::ui {

/// Holds one widget at a time, and takes no room while it holds none.
class Slot : public QWidget {
public:
    explicit Slot(QWidget* content = nullptr);

    /// Retires what the slot held.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return _content; }

private:
    QWidget* _content = nullptr;
};

/// Shows what `build()` answers (which may be null), built anew whenever `key()` answers something else.
template <std::invocable Key, std::invocable Build>
QWidget* rebuiltOn(Key key, Build build) {
    auto* slot = new Slot;
    std::optional<std::decay_t<std::invoke_result_t<Key>>> built;
    onSync(slot, [slot, key, build, built]() mutable {
        if (auto current = key(); !built || !(*built == current)) {
            built.emplace(std::move(current));
            slot->setContent(build());
        }
    });
    return slot;
}

template <class T, std::invocable Build>
QWidget* rebuiltOn(const State<T>& state, Build build) {
    return rebuiltOn([&state] { return state.revision(); }, std::move(build));
}

namespace detail {

/// Makes `wanted` the box's widgets, in that order, and retires the others.
void setChildren(QWidget* box, const std::vector<QWidget*>& wanted);

} // namespace detail

/// Fills an empty `column`, `row`, `flow` or `grid` with a widget per element of a short list. The widget of an
/// element that stays equal is kept, with its focus. `build` must capture the element by value.
template <std::invocable Elements, class Build>
QWidget* each(Elements elements, Build build, QWidget* box = column({})) {
    using Element = std::ranges::range_value_t<std::invoke_result_t<Elements>>;
    static_assert(isComparable<Element>(), "Give the element an operator==, or keep the list in a State");
    using Built = std::vector<std::pair<Element, QWidget*>>;
    onSync(box, [box, elements, build, built = Built()]() mutable {
        Built next;
        std::vector<QWidget*> widgets;
        for (const Element& element : elements()) {
            const auto kept =
                std::ranges::find_if(built, [&](const auto& old) { return old.second && old.first == element; });
            widgets.push_back(kept != built.end() ? std::exchange(kept->second, nullptr) : build(element));
            next.emplace_back(element, widgets.back());
        }
        built = std::move(next);
        detail::setChildren(box, widgets);
    });
    return box;
}

/// Elements that cannot be compared are all built anew when the state changes.
template <std::ranges::range List, class Build>
QWidget* each(const State<List>& state, Build build, QWidget* box = column({})) {
    if constexpr (isComparable<List>()) {
        return each([&state]() -> const List& { return state(); }, std::move(build), box);
    } else {
        onSync(box, [box, &state, build, built = -1]() mutable {
            if (std::exchange(built, state.revision()) != state.revision()) {
                std::vector<QWidget*> widgets;
                for (const auto& element : state()) {
                    widgets.push_back(build(element));
                }
                detail::setChildren(box, widgets);
            }
        });
        return box;
    }
}

struct Case {
    Condition when;
    QWidget* widget = nullptr;
};

/// Shows the first case that holds; the others stay alive, hidden. End with `{true, widget}` for a default.
QWidget* firstOf(std::vector<Case> cases);

} // namespace quorvia::ui
