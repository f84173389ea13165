/*
 * Keeps the updates and show conditions of widgets and runs them when a view syncs. Each bound
 * widget owns a child object with its lists, found through a static table. A run goes down the
 * widget tree: it performs a widget's updates, then settles which children show, passes over the
 * hidden ones and enters the others. At a nested view it stops and lets that view flush its own
 * sync.
 */
#include "shared/components/kit/binding/bind.h"

#include "base/task.h"
#include "base/text.h"
#include "shared/components/kit/binding/view.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <deque>
#include <vector>

namespace quorvia::ui {
namespace {

/// The bindings of one widget, which owns them.
class Bindings final : public QObject {
public:
    static Bindings* find(const QWidget* widget) { return _all().value(widget); }

    static Bindings& of(QWidget* widget) {
        Bindings* found = find(widget);
        return found ? *found : *new Bindings(widget);
    }

    // The address serves only as a key here. Left in the table, it could lead a later widget at
    // the same address to deleted bindings.
    ~Bindings() override { _all().remove(_widget); }

    /// Answers whether the widget shows.
    bool applyConditions() {
        // Without conditions the visibility is left alone, and the bindings run even if other code
        // has hidden the widget.
        if (conditions.empty()) {
            return true;
        }
        const bool shown = std::ranges::all_of(conditions, [](const Condition& condition) { return condition(); });
        // Compares the widget's own hidden flag, as isVisible would also be false when only a
        // parent is hidden.
        if (_widget->isHidden() == shown) {
            _widget->setVisible(shown);
        }
        return shown;
    }

    void runUpdates() {
        // By index, as an update may add another.
        for (std::size_t index = 0; index < updates.size(); ++index) {
            updates[index]();
        }
    }

    /// The outermost first, so that it guards the others.
    std::deque<Condition> conditions;
    // Adding at the end of a deque does not move its elements, so an update that adds another is
    // not relocated while it runs.
    std::deque<Action> updates;

private:
    explicit Bindings(QWidget* widget) : QObject(widget), _widget(widget) { _all().insert(widget, this); }

    static QHash<const QWidget*, Bindings*>& _all() {
        static QHash<const QWidget*, Bindings*> all;
        return all;
    }

    QWidget* _widget;
};

} // namespace

void onSync(QWidget* widget, Action update) {
    Bindings::of(widget).updates.push_back(std::move(update));
}

void requestSyncAround(QWidget* widget) {
    if (View* view = View::around(widget)) {
        view->requestSync();
    }
}

void retire(QWidget* widget) {
    // A constant false hides the widget now and stands first among its conditions, so syncs before
    // the deletion pass over it and all it contains.
    detail::addShowCondition(widget, false);
    endTasksOf(widget);
    if (auto* view = qobject_cast<View*>(widget)) {
        view->end();
    }
    for (View* view : widget->findChildren<View*>()) {
        view->end();
    }
    widget->deleteLater();
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    const QString markup = plainToolTip(text);
    if (widget->toolTip() != markup) {
        widget->setToolTip(markup);
    }
}

QString plainToolTip(const QString& text) {
    constexpr int kLongestUnwrapped = 30;
    if (text.isEmpty()) {
        return {};
    }
    // Both styles keep spaces and line breaks; a text of 31 characters may wrap, one of 30 does
    // not.
    const QString spacing = text.size() > kLongestUnwrapped ? u"pre-wrap"_s : u"pre"_s;
    return u"<p style='white-space:"_s + spacing + u"'>"_s + text.toHtmlEscaped() + u"</p>"_s;
}

void detail::addShowCondition(QWidget* widget, Condition condition) {
    // A constant true needs no binding, and the widget's visibility stays as it was.
    if (!widget || (!condition.isBound() && condition())) {
        return;
    }
    // Hidden even if a bound condition holds already; the next run of the bindings shows it.
    widget->hide();
    Bindings::of(widget).conditions.push_front(std::move(condition));
}

void detail::runBindings(QWidget* widget) {
    if (Bindings* bindings = Bindings::find(widget)) {
        bindings->runUpdates();
    }
    // Updates and conditions may delete children or add new ones. The guarded copy lets the loop
    // skip the deleted, and the new ones wait for the next run.
    std::vector<QPointer<QWidget>> children;
    for (QObject* child : widget->children()) {
        if (child->isWidgetType()) {
            children.emplace_back(static_cast<QWidget*>(child));
        }
    }
    for (const QPointer<QWidget>& child : children) {
        Bindings* bindings = child ? Bindings::find(child) : nullptr;
        if (!child || (bindings && !bindings->applyConditions())) {
            continue;
        }
        auto* view = qobject_cast<View*>(child);
        if (!view) {
            runBindings(child);
        } else if (!view->hasEnded()) {
            // What is bound to a nested view itself may read the state of either view.
            if (bindings) {
                bindings->runUpdates();
            }
            view->flushSync();
        }
    }
}

} // namespace quorvia::ui
