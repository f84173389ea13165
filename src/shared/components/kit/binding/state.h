#pragma once

#include "base/task.h"
#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/binding/view.h"

namespace quorvia::ui {

/// A member of a view whose changes make the view sync: `ui::State<bool> _busy{this};`.
/// Pass it wherever a `Value` is taken; read it with `_busy()`.
template <class T>
class State {
public:
    explicit State(View* view, T initial = {}) : _view(view), _value(std::move(initial)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    [[nodiscard]] const T& operator()() const { return _value; }
    const T* operator->() const { return &_value; }

    State& operator=(T value) {
        if constexpr (isComparable<T>()) {
            if (value == _value) {
                return *this;
            }
        }
        edit() = std::move(value);
        return *this;
    }

    /// The value, to be changed in place.
    T& edit() {
        ++_revision;
        _view->requestSync();
        return _value;
    }

    /// Grows with every change.
    [[nodiscard]] int revision() const { return _revision; }

    /// A callback that assigns its argument, for a control's `onChanged`.
    [[nodiscard]] auto setter() {
        return [this](T value) { *this = std::move(value); };
    }

    /// Turns the flag on until the end of the scope: `const auto saving = _saving.raise();`.
    [[nodiscard]] auto raise()
        requires std::same_as<T, bool>
    {
        *this = true;
        return Finally(_view, [this] { *this = false; });
    }

private:
    View* _view;
    T _value;
    int _revision = 0;
};

} // namespace quorvia::ui
