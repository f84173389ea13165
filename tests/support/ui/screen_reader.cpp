/*
 * Flattens the widget tree into named matches and picks from them. `collect` walks down from the
 * window and takes names from widgets and from the items that painted content reports, leaving out
 * what `isCovered` rules out. `readScreen` drops labels that repeat a control and sorts the rest,
 * and `findAll` and `findOne` narrow that list by a target. Each call reads the tree anew, and a
 * match holds a bare widget pointer, so it must not outlive the widget.
 */
#include "support/ui/screen_reader.h"

#include "shared/components/kit/content/label.h"
#include "shared/components/kit/list/painted_content.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>
#include <map>

namespace quorvia::testing {
namespace {

QRect rectInWindow(const QWidget& widget) {
    return {widget.mapTo(widget.window(), QPoint()), widget.size()};
}

QList<QWidget*> childrenOf(const QWidget& widget) {
    return widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

/// Whether a widget above lies over all of the rectangle, or over the view that it is scrolled out of.
bool isCovered(QWidget* widget, QRect rect) {
    for (; !widget->isWindow(); widget = widget->parentWidget()) {
        const QRect room = rectInWindow(*widget->parentWidget());
        // Keeps the part that the parent shows. When nothing is left, as for a row at y 900 in a
        // view 600 high, the whole parent stands in, so a scrolled-out widget counts as covered
        // only if its view is.
        rect = rect.intersects(room) ? rect & room : room;
        const QObjectList& siblings = widget->parentWidget()->children();
        // Qt keeps child widgets in stacking order, so only later siblings can lie above.
        for (qsizetype index = siblings.indexOf(widget) + 1; index < siblings.size(); ++index) {
            const auto* above = qobject_cast<QWidget*>(siblings[index]);
            if (!above || !above->isVisible() || above->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                continue;
            }
            // A masked widget covers only its mask, and lets the pointer through elsewhere.
            const QRect place = above->geometry().translated(room.topLeft());
            const QRegion shape = above->mask().isEmpty() ? QRegion(place) : above->mask().translated(place.topLeft());
            // Siblings are tested one by one: two that hide half of the rectangle each do not
            // cover it.
            if ((QRegion(rect) - shape).isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

// Starts at the widget itself and passes over buttons that take no focus.
QAbstractButton* buttonAround(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->focusPolicy() != Qt::NoFocus) {
            return button;
        }
    }
    return nullptr;
}

QStringList namesOf(const QWidget& widget) {
    QStringList names{widget.accessibleName(), widget.accessibleDescription()};
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        names.append(line->placeholderText());
    } else if (const auto* lines = qobject_cast<const QTextEdit*>(&widget)) {
        names.append(lines->placeholderText());
    } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        names.append(label->text());
    }
    // Each name left here becomes a match of its own, so a label whose accessible name equals its
    // text must count once.
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

/// A tile's title and a field's label are the control's own name, not a second thing of that name.
bool repeatsAControl(const Match& label, const std::vector<Match>& all) {
    return !label.isPainted && qobject_cast<ui::Label*>(label.widget) &&
           std::ranges::any_of(all, [&](const Match& other) {
               if (other.isPainted || other.widget == label.widget || other.name != label.name) {
                   return false;
               }
               // Either the label lies inside the widget of that name, or a control of that name
               // lies in the label's own parent. The second case asks for a control, so that two
               // plain labels with one text in the same box both stay.
               const QWidget* box = label.widget->parentWidget();
               return other.widget->isAncestorOf(label.widget) || (other.isControl && box->isAncestorOf(other.widget));
           });
}

void collect(QWidget& widget, std::vector<Match>& found) {
    const QRect rect = rectInWindow(widget);
    const QStringList names = namesOf(widget);
    if (!names.isEmpty() && !isCovered(&widget, rect)) {
        // A button that takes no focus still reports its own checked state. Other widgets report
        // that of the button around them, so the text inside a checked button reads as checked
        // too.
        const auto* own = qobject_cast<QAbstractButton*>(&widget);
        const QAbstractButton* button = own ? own : buttonAround(&widget);
        for (const QString& name : names) {
            found.push_back({.name = name,
                             .widget = &widget,
                             .rect = rect,
                             .isControl = widget.focusPolicy() != Qt::NoFocus || buttonAround(&widget),
                             .enabled = widget.isEnabled(),
                             .checked = button ? std::optional(button->isChecked()) : std::nullopt});
        }
    }
    if (const auto* content = dynamic_cast<ui::PaintedContent*>(&widget)) {
        for (const ui::PaintedItem& item : content->paintedItems()) {
            // Items are placed relative to their widget: one at (0, 40) in a widget at (20, 100)
            // lands at (20, 140).
            const QRect place = item.rect.translated(rect.topLeft());
            // Only the part inside the widget has to be uncovered. An item wholly outside it is
            // judged by the widget's whole rectangle.
            if (!isCovered(&widget, place.intersects(rect) ? place & rect : rect)) {
                found.push_back({.name = item.name,
                                 .widget = &widget,
                                 .rect = place,
                                 .group = item.group.translated(rect.topLeft()),
                                 .isControl = true,
                                 .isPainted = true,
                                 .enabled = item.enabled && widget.isEnabled(),
                                 .checked = item.checked});
            }
        }
    }
    for (QWidget* child : childrenOf(widget)) {
        // A child that is a window has coordinates of its own, which would not fit the rectangles
        // collected here.
        if (child->isVisible() && !child->isWindow()) {
            collect(*child, found);
        }
    }
}

/// Orders by being in the same painted row, then by the nearest common container, then by distance.
auto distance(const Match& from, const Match& to) {
    // Counts the steps up from the first widget to a container that holds the second. Siblings are
    // one level apart, since their parent holds both.
    int levels = 0;
    for (const QWidget* box = from.widget; !box->isAncestorOf(to.widget); box = box->parentWidget()) {
        ++levels;
    }
    const QPoint apart = from.rect.center() - to.rect.center();
    // The tuple compares from left to right, so at equal group and level a button 300 pixels along
    // the same line, (0, 300), is nearer than one 20 pixels straight below, (20, 0).
    return std::tuple(from.group != to.group, levels, std::abs(apart.y()), std::abs(apart.x()));
}

} // namespace

bool matches(const Target& target, const QString& text) {
    return target.partial ? text.contains(target.text) : text == target.text;
}

bool isOnTop(QWidget& widget) {
    return widget.isVisible() && !isCovered(&widget, rectInWindow(widget));
}

std::vector<Match> readScreen(QWidget& window) {
    std::vector<Match> all;
    collect(window, all);
    // Several matches can share a place, and a multimap keeps them all, equal keys in the order in
    // which `collect` found them.
    std::multimap<std::pair<int, int>, Match> byPlace;
    for (const Match& match : all) {
        if (!repeatsAControl(match, all)) {
            // Items of one painted row share the row's corner as their key, so they stay together
            // in the order they were reported. The others go by their middle and then their left
            // edge, so that texts of different heights centred on one line read from left to
            // right.
            const bool inRow = !match.group.isEmpty();
            byPlace.emplace(inRow ? std::pair(match.group.y(), match.group.x())
                                  : std::pair(match.rect.center().y(), match.rect.x()),
                            match);
        }
    }
    std::vector<Match> found;
    for (const auto& [place, match] : byPlace) {
        found.push_back(match);
    }
    return found;
}

std::vector<Match> findAll(QWidget& window, const Target& target) {
    const std::vector<Match> screen = readScreen(window);
    std::vector<Match> found;
    std::ranges::copy_if(screen, std::back_inserter(found),
                         [&](const Match& match) { return matches(target, match.name); });
    // A neighbour takes precedence over an index, which is then ignored.
    if (!target.neighbour.isEmpty() && !found.empty()) {
        // The neighbour's name must match in full, even when the target is partial, and its first
        // occurrence in reading order counts.
        const auto neighbour = std::ranges::find(screen, target.neighbour, &Match::name);
        if (neighbour == screen.end()) {
            return {};
        }
        const Match nearest =
            std::ranges::min(found, {}, [&](const Match& match) { return distance(*neighbour, match); });
        // When the neighbour's painted row has no such item, the nearest one belongs to another
        // row. Answering nothing keeps a test from acting on the wrong row.
        const bool inOtherRow = nearest.isPainted && neighbour->isPainted && nearest.group != neighbour->group;
        return inOtherRow ? std::vector<Match>() : std::vector{nearest};
    }
    // The default of -1 asks for no position. With two matches, `nth(1)` gives the second and
    // `nth(2)` none.
    if (target.index >= 0) {
        return target.index < int(found.size()) ? std::vector{found[target.index]} : std::vector<Match>();
    }
    return found;
}

std::optional<Match> findOne(QWidget& window, const Target& target) {
    const std::vector<Match> found = findAll(window, target);
    if (found.empty()) {
        return std::nullopt;
    }
    // Matches are in reading order, so this is the first control, or the first match when there is
    // no control.
    const auto control = std::ranges::find_if(found, &Match::isControl);
    return control == found.end() ? found.front() : *control;
}

QPoint clickPoint(QWidget& window, const Match& match) {
    QRect shown = match.rect;
    // Clips by each container up to the window, since a click outside any of them would miss the
    // widget.
    for (const QWidget* outer = match.widget; outer; outer = outer->parentWidget()) {
        shown &= rectInWindow(*outer);
    }
    // The middle may belong to a button inside the target, or to one that floats over it.
    for (const QPoint point :
         {shown.center(), QPoint(shown.left() + 4, shown.center().y()), shown.topLeft() + QPoint(4, 4)}) {
        // The widget that is hit must belong to the match and have the same button around it, or
        // the click would press something else. For a rectangle at (100, 50) of 200 by 40 the
        // points tried are (199, 69), (104, 69) and (104, 54).
        QWidget* hit = window.childAt(point);
        if (hit && match.widget->isAncestorOf(hit) && buttonAround(hit) == buttonAround(match.widget)) {
            return point;
        }
    }
    return shown.center();
}

} // namespace quorvia::testing
