#pragma once

#include "base/error_hook.h"
#include "base/task.h"
#include "shared/components/kit/binding/state.h"

#include <QString>

#include <optional>

namespace quorvia {

/// What a collaboration screen shows of one request: its items, whether a load runs and how the last one failed.
/// Loads may overlap, as when the user refreshes while a filter's load runs. Each one raises the generation, and
/// only the newest one's reply, failure and end apply, so an older reply never replaces the current one's.
///
///     ListLoader<QList<EnterpriseTask>> _tasks{this};
///     _tasks.load(_repository.tasks(_filter()));
template <class Items>
class ListLoader {
public:
    explicit ListLoader(ui::View* view, Items initial = {}) : _view(view), _items(view, std::move(initial)) {}
    ListLoader(const ListLoader&) = delete;
    ListLoader& operator=(const ListLoader&) = delete;

    [[nodiscard]] const Items& items() const { return _items(); }
    /// Whether the newest load is still running. Loading starts out false: a screen starts its first load at once.
    [[nodiscard]] bool loading() const { return _loading(); }
    /// The failure's text of the newest load; cleared when a load starts.
    [[nodiscard]] const std::optional<QString>& error() const { return _error(); }
    [[nodiscard]] int generation() const { return _generation; }
    /// Grows whenever the items change, for views that rebuild on it.
    [[nodiscard]] int revision() const { return _items.revision(); }

    /// Takes over a request that already runs, keeping the items shown until its reply. Answers whether this load
    /// was still the newest when it ended, and then whether it succeeded. Never fails.
    Task<bool> load(Task<Items> request) {
        ++_generation;
        _loading = true;
        _error = std::nullopt;
        return _run(_view, this, _generation, std::move(request));
    }

    /// Puts items in place at once, as after a change that the server accepted. A running load still applies.
    void replace(Items items) { _items = std::move(items); }
    /// The items, to be changed in place.
    Items& edit() { return _items.edit(); }

private:
    // A free coroutine, so that it ends with the view.
    static Task<bool> _run(ui::View* view, ListLoader* self, int generation, Task<Items> request) {
        std::optional<Items> reply;
        std::optional<QString> failure;
        try {
            reply = co_await request;
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        Q_UNUSED(view);
        if (generation != self->_generation) {
            co_return false;
        }
        if (reply) {
            self->_items = std::move(*reply);
        }
        self->_error = failure;
        self->_loading = false;
        co_return !failure;
    }

    ui::View* _view;
    ui::State<Items> _items;
    ui::State<bool> _loading{_view};
    ui::State<std::optional<QString>> _error{_view};
    int _generation = 0;
};

} // namespace quorvia
