/*
 * Keeps a stack of routes and makes the widgets agree with it. `_add` and `_remove` change the
 * stack alone; the public operations combine them, emit their signal and then call `_restack`,
 * which syncs a new top, sets the stacking order and visibility, moves the focus and reports which
 * routes became covered. Results go back to the opener from `_remove`, through the `_deliver` that
 * was set before the route was pushed. Each step may run code that changes the stack again, so
 * loops work on copies and look again at the state of a route before they touch it.
 */
#include "shared/components/kit/navigation/navigator.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/layout/layers_layout.h"
#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/navigation/message_bar.h"
#include "shared/components/kit/theme/app_theme.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

namespace quorvia::ui {
namespace {

// In order of creation, which `Navigator::of` relies on to find the newest.
std::vector<Navigator*>& livingNavigators() {
    static std::vector<Navigator*> navigators;
    return navigators;
}

/// Lists what Tab can reach in the order of the layout. `current` is listed wherever it is, as the place to go on from.
void collectTabStops(QWidget* widget, const QWidget* current, std::vector<QWidget*>& stops) {
    // A widget with a focus proxy is no stop itself, as the proxy would take the focus in its
    // place.
    const bool takesTab = widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy();
    if (widget == current || (takesTab && widget->isVisible() && widget->isEnabled())) {
        stops.push_back(widget);
    }
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        collectTabStops(child, current, stops);
    }
}

/// Drops the second half of a double click when the first changed the top route, as it would hit whatever came up
/// under the pointer.
class DoubleClickGuard final : public QObject {
public:
    // Installed on the application because a click goes to the innermost widget, which the
    // navigator would not see.
    explicit DoubleClickGuard(Navigator* navigator) : QObject(navigator), _navigator(navigator) {
        qApp->installEventFilter(this);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool isPress = event->type() == QEvent::MouseButtonPress;
        if ((!isPress && event->type() != QEvent::MouseButtonDblClick) ||
            !_navigator->isAncestorOf(qobject_cast<QWidget*>(watched))) {
            return false;
        }
        if (isPress) {
            _topAtPress = _navigator->top();
        }
        // A press has just stored the same top, so it passes. A double click is dropped if the top
        // differs by then; a route deleted in between reads as null and differs too.
        return _topAtPress != _navigator->top();
    }

    Navigator* _navigator;
    QPointer<Route> _topAtPress;
};

} // namespace

Navigator::Navigator(QWidget* parent) : View(parent), _messages(new MessageBar) {
    AppTheme::light().install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    new LayersLayout(this, {}, LayersLayout::Mode::Free);
    _messages->setParent(this);
    livingNavigators().push_back(this);
    new DoubleClickGuard(this);

    // Qt drops the focus when its holder's container is disabled, and Escape and F5 would then reach nobody.
    const auto adoptFocus = [this] {
        if (top() && isActiveWindow() && !window()->focusWidget()) {
            top()->setFocus();
        }
    };
    // Queued, so that it looks at the focus after the change has settled rather than in the middle
    // of it.
    connect(qApp, &QApplication::focusChanged, this, adoptFocus, Qt::QueuedConnection);

    // What lies under a dialog may ask for the focus, as when its request ends. It gets it once the dialog has gone.
    const auto holdFocus = [this] {
        QWidget* focus = window()->focusWidget();
        // If the holder is the dialog on top, this merely notes its focus. Otherwise naming the
        // holder as `_focused` makes `_focusTop` see a change of route; without it, that would
        // return early and leave the focus below the dialog.
        if (Route* holder = Route::holding(focus); holder && top() && !top()->isOpaque()) {
            holder->_lastFocus = focus;
            _focused = holder;
            _focusTop();
        }
    };
    connect(qApp, &QApplication::focusChanged, this, holdFocus, Qt::QueuedConnection);
}

Navigator::~Navigator() {
    std::erase(livingNavigators(), this);
    // The stack is emptied and every route detached before the first is deleted, so a destructor
    // that asks finds no top and no navigator.
    const std::vector<Route*> routes = std::exchange(_routes, {});
    for (Route* route : routes) {
        route->_navigator = nullptr;
    }
    // From the top, as a page may use what the page below it owns.
    for (auto route = routes.rbegin(); route != routes.rend(); ++route) {
        delete *route;
    }
    // Routes taken off the stack may still be children here. They go now, while the navigator's
    // members exist, and not later in the base class.
    qDeleteAll(findChildren<Route*>(Qt::FindDirectChildrenOnly));
}

Navigator* Navigator::of(const QWidget* widget) {
    const std::vector<Navigator*>& living = livingNavigators();
    const auto around = std::ranges::find_if(living.rbegin(), living.rend(), [widget](const Navigator* navigator) {
        return widget && navigator->isAncestorOf(widget);
    });
    if (around != living.rend()) {
        return *around;
    }
    return living.empty() ? nullptr : living.back();
}

Route* Navigator::topPage() const {
    const auto page = std::ranges::find_if(_routes.rbegin(), _routes.rend(), &Route::isOpaque);
    return page == _routes.rend() ? nullptr : *page;
}

void Navigator::_push(Route* route, const QString& name) {
    _add(route, name);
    emit pushed(route);
    _restack();
}

void Navigator::_replace(Route* page, const QString& name) {
    const Route* old = topPage();
    // Dialogs above the page go first, then the page itself. With [A, B, dialog], the dialog and B
    // are removed and A stays.
    while (old && old->isPushed()) {
        _remove(top(), {});
    }
    _add(page, name);
    emit replaced(page);
    _restack();
}

void Navigator::replaceAll(Route* page, const QString& name) {
    // Uses `_remove`, as `_pop` would refuse the last page. Nothing is restacked until the new
    // page is in, so no page in between is shown.
    while (top()) {
        _remove(top(), {});
    }
    _push(page, name);
}

void Navigator::popToFirst() {
    // `_pop` refuses the only opaque route, so the loop has to stop there or it would never end.
    // [A, B, dialog] loses the dialog, then B, and stops at A.
    while (_routes.size() > 1 && !(top()->isOpaque() && std::ranges::count_if(_routes, &Route::isOpaque) == 1)) {
        top()->pop();
    }
}

void Navigator::_pop(Route* route, std::any result) {
    if (route->isOpaque() && std::ranges::count_if(_routes, &Route::isOpaque) == 1) {
        return;
    }
    _remove(route, std::move(result));
    emit popped(route);
    _restack();
}

void Navigator::_add(Route* route, const QString& name) {
    // Remembered before the new route takes the focus, so that `_focusTop` can give it back when
    // this one is on top again.
    if (QWidget* focus = window()->focusWidget(); top() && top()->isAncestorOf(focus)) {
        top()->_lastFocus = focus;
    }
    route->_navigator = this;
    route->_name = name;
    // `_restack` takes a hidden top as one to sync before it is shown.
    route->hide();
    _routes.push_back(route);
    static_cast<LayersLayout*>(layout())->addLayer({route});
    route->setGeometry(rect());
    route->requestSync();
}

void Navigator::_remove(Route* route, std::any result) {
    std::erase(_routes, route);
    route->_navigator = nullptr;
    // Hiding the focused widget would pass the focus on as Tab does.
    if (route->isAncestorOf(window()->focusWidget())) {
        setFocus();
    }
    // Taken out before the call, so a result is delivered once at most.
    if (const auto deliver = std::exchange(route->_deliver, {})) {
        deliver(std::move(result));
    }
    retire(route);
}

void Navigator::_restack() {
    // A first sync may push or pop, so it comes before anything is read from the stack.
    if (top() && top()->isHidden()) {
        top()->flushSync();
    }
    const std::vector<Route*> routes = _routes;
    const Route* page = topPage();
    const auto firstShown = page ? std::ranges::find(routes, page) : routes.begin();
    std::erase(_overlays, nullptr);
    for (auto route = firstShown; route != routes.end(); ++route) {
        (*route)->raise();
        // Overlays are raised right after the page, so the dialogs that follow in the loop end up
        // above them.
        if (*route == page) {
            std::ranges::for_each(_overlays, &QWidget::raise);
        }
        (*route)->setVisible((*route)->isPushed());
    }
    _messages->raise();
    _messages->findPlace();
    _focusTop();
    // Pages below are hidden only after the top has the focus, as hiding the focus holder would
    // make Qt pass it on. The top page is asked for again because showing and focusing may have
    // changed the stack.
    std::for_each(routes.begin(), firstShown, [page = topPage()](Route* route) { route->setVisible(route == page); });
    _reportCovering();
}

void Navigator::_focusTop() {
    Route* route = top();
    // Does nothing if the same route is still on top, so a restack does not pull back a focus that
    // moved elsewhere.
    if (std::exchange(_focused, route) == route || !route || route->isAncestorOf(window()->focusWidget())) {
        return;
    }
    QWidget* last = route->_lastFocus;
    (last && last->isVisibleTo(route) && last->isEnabled() ? last : route)->setFocus();
}

void Navigator::_reportCovering() {
    // Changes are collected first and reported afterwards, since a handler may alter the stack or
    // delete a route. Going down [A, B, dialog], the dialog and B are uncovered, and B, being
    // opaque, covers A.
    std::vector<std::pair<QPointer<Route>, bool>> changes;
    bool covered = false;
    for (auto each = _routes.rbegin(); each != _routes.rend(); ++each) {
        Route* route = *each;
        if (std::exchange(route->_covered, covered) != covered) {
            changes.emplace_back(route, covered);
            // Routes nested inside this one are covered along with it, though they are not on the
            // stack.
            for (Route* embedded : route->findChildren<Route*>()) {
                changes.emplace_back(embedded, covered);
            }
        }
        covered = covered || route->isOpaque();
    }
    for (const auto& [route, isCovered] : changes) {
        if (route && !route->hasEnded()) {
            route->requestSync();
            emit route->coveredChanged(isCovered);
        }
    }
}

void Navigator::addOverlay(const Layer& layer) {
    static_cast<LayersLayout*>(layout())->addLayer(layer);
    _overlays.emplace_back(layer.widget);
    requestSync();
    _restack();
}

std::vector<const QWidget*> Navigator::overlays() const {
    std::vector<const QWidget*> shown;
    for (const QPointer<QWidget>& overlay : _overlays) {
        if (overlay) {
            shown.push_back(overlay);
        }
    }
    return shown;
}

bool Navigator::focusNextPrevChild(bool next) {
    if (!top()) {
        return false;
    }
    const QWidget* current = window()->focusWidget();
    std::vector<QWidget*> stops;
    collectTabStops(top(), current, stops);
    for (QWidget* overlay : _overlays) {
        // Tab reaches overlays only from a page; a dialog keeps it to itself.
        if (overlay && top()->isOpaque()) {
            collectTabStops(overlay, current, stops);
        }
    }
    if (!next) {
        std::ranges::reverse(stops);
    }
    // Puts the stops after the current one first and drops the current one from the end. With [a,
    // b, c] and b focused, Tab leaves [c, a] and goes to c; Shift+Tab starts from [c, b, a],
    // leaves [a, c] and goes to a.
    if (const auto place = std::ranges::find(stops, current); place != stops.end()) {
        std::ranges::rotate(stops, place + 1);
        stops.pop_back();
    }
    // Qt also asks when the focused widget is hidden or disabled. Nobody pressed Tab then, so nothing lights up.
    const bool wasLost = current && (!current->isVisible() || !current->isEnabled());
    if (wasLost) {
        top()->setFocus();
    } else if (!stops.empty()) {
        stops.front()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        ensureVisible(stops.front());
    }
    return true;
}

void Navigator::resizeEvent(QResizeEvent* event) {
    // The layout has placed the routes by now.
    View::resizeEvent(event);
    _messages->findPlace();
}

void Navigator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton && top()) {
        top()->back();
    }
}

} // namespace quorvia::ui
