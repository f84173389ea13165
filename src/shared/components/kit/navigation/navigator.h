#pragma once

#include "shared/components/kit/layout/boxes.h"
#include "shared/components/kit/navigation/route.h"

#include <vector>

namespace quorvia::ui {

class MessageBar;

/// The window's content: the stack of pages and what lies over them, the overlays and the message bar.
/// It owns every route that it is given.
class Navigator : public View {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    /// The navigator around the widget. For null, or a widget that has no place yet, the newest one, if any.
    [[nodiscard]] static Navigator* of(const QWidget* widget);

    template <class Result = void>
    Task<RouteResult<Result>> push(Route* route, const QString& name = {}) {
        Task<RouteResult<Result>> result = _resultOf<Result>(route);
        _push(route, name);
        return result;
    }

    /// Takes the place of the top page, whose opener gets no result.
    template <class Result = void>
    Task<RouteResult<Result>> replace(Route* page, const QString& name = {}) {
        Task<RouteResult<Result>> result = _resultOf<Result>(page);
        _replace(page, name);
        return result;
    }

    /// Closes every route and starts again with this page.
    void replaceAll(Route* page, const QString& name = {});
    void popToFirst();

    /// From the bottom up.
    [[nodiscard]] const std::vector<Route*>& routes() const { return _routes; }
    [[nodiscard]] Route* top() const { return _routes.empty() ? nullptr : _routes.back(); }
    [[nodiscard]] Route* topPage() const;

    /// Lays a widget over all pages, below their dialogs, until it is retired or deleted.
    void addOverlay(const Layer& layer);
    /// What `addOverlay` laid over the pages and is still there, shown or not.
    [[nodiscard]] std::vector<const QWidget*> overlays() const;
    [[nodiscard]] MessageBar& messages() const { return *_messages; }

signals:
    /// For observers. Routes that `replace` and `replaceAll` remove are not reported as popped.
    void pushed(quorvia::ui::Route* route);
    void popped(quorvia::ui::Route* route);
    void replaced(quorvia::ui::Route* newRoute);

protected:
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class Route;

    template <class Result>
    static Task<RouteResult<Result>> _resultOf(Route* route) {
        const Completer<RouteResult<Result>> completer;
        route->_deliver = [completer]([[maybe_unused]] std::any value) {
            completer.completeWith([&]() -> RouteResult<Result> {
                if constexpr (!std::is_void_v<Result>) {
                    return value.has_value() ? std::optional(std::any_cast<Result>(std::move(value))) : std::nullopt;
                }
            });
        };
        return completer.task();
    }

    void _push(Route* route, const QString& name);
    void _replace(Route* page, const QString& name);
    void _pop(Route* route, std::any result);
    void _add(Route* route, const QString& name);
    void _remove(Route* route, std::any result);
    void _restack();
    void _focusTop();
    void _reportCovering();

    std::vector<Route*> _routes;
    std::vector<QPointer<QWidget>> _overlays;
    QPointer<Route> _focused;
    MessageBar* _messages;
};

/// Pushes a page on the navigator around `context`: `co_await ui::push<bool>(this, new TaskFormPage(…))`.
template <class Result = void>
Task<RouteResult<Result>> push(QWidget* context, Route* page, const QString& name = {}) {
    return Navigator::of(context)->push<Result>(page, name);
}

} // namespace quorvia::ui
