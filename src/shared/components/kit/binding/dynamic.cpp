/*
 * Swaps and selects widgets as a view syncs: a slot exchanges its single child, while a group of
 * cases shares one pointer that the box's binding writes and each case's visibility condition
 * compares with its own widget.
 */
#include "shared/components/kit/binding/dynamic.h"

#include "shared/components/kit/layout/layers_layout.h"

#include <memory>

namespace quorvia::ui {

Slot::Slot(QWidget* content) {
    new LayersLayout(this);
    setContent(content);
}

void Slot::setContent(QWidget* content) {
    _content = content;
    detail::setChildren(this, {content});
    // A request made during a sync would post a second one after it, so one is asked for only
    // outside a sync.
    if (View* view = View::around(this); view && !view->isSyncing()) {
        view->requestSync();
    }
}

void detail::setChildren(QWidget* box, const std::vector<QWidget*>& wanted) {
    static_cast<ItemLayout*>(box->layout())->setWidgets(wanted);
}

QWidget* firstOf(std::vector<Case> cases) {
    const auto chosen = std::make_shared<QWidget*>();
    std::vector<Layer> stacked;
    for (const Case& each : cases) {
        stacked.push_back({shownWhile([chosen, widget = each.widget] { return *chosen == widget; }, each.widget)});
    }
    QWidget* box = layers(stacked);
    onSync(box, [chosen, cases = std::move(cases)] {
        // Order decides: if the first and second case both hold, the first is shown.
        const auto found = std::ranges::find_if(cases, [](const Case& each) { return each.when(); });
        *chosen = found == cases.end() ? nullptr : found->widget;
    });
    return box;
}

} // namespace quorvia::ui
