// How a painted list answers the pointer and the keyboard.

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/list/painted_list.h"
#include "shared/components/kit/list/row_store.h"

#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace quorvia::ui {

std::optional<PaintedList::Spot> PaintedList::_spotAt(QPoint point) const {
    const int index = _store->indexAt(point.y() + offset() - _headerHeight);
    if (!rect().contains(point) || index >= _store->count() || !_rectOf(index).contains(point)) {
        return std::nullopt;
    }
    const RowStore::Entry& entry = _store->at(index);
    return Spot{entry.row.key, entry.layout ? entry.layout->regionAt(point - _rectOf(index).topLeft()) : -1};
}

const RowLayout* PaintedList::_layoutOf(const std::optional<Spot>& spot) const {
    const int index = spot ? _store->indexOf(spot->key) : -1;
    const RowLayout* layout = index < 0 ? nullptr : _store->at(index).layout.get();
    return layout && spot->region < int(layout->regions().size()) ? layout : nullptr;
}

Gestures PaintedList::_gesturesOf(const std::optional<Spot>& spot) const {
    const RowLayout* layout = _layoutOf(spot);
    if (!layout) {
        return {};
    }
    const Gestures& row = layout->gestures();
    if (spot->region < 0) {
        return row;
    }
    const Gestures& own = layout->regions()[spot->region].gestures;
    // A region without any gesture is a disabled control, whose tap is not meant for the row.
    return {.onTap = own.onTap || own.isEmpty() ? own.onTap : row.onTap,
            .onLongPress = own.longPress() ? own.longPress() : row.longPress(),
            .onSecondaryClick = own.secondaryClick() ? own.secondaryClick() : row.secondaryClick()};
}

const RowLayout* PaintedList::rowLayout(const QString& key) const {
    const int index = _store->indexOf(key);
    return index < 0 ? nullptr : _store->at(index).layout.get();
}

void PaintedList::activate(const QString& key, int region) {
    react(this, _gesturesOf(Spot{key, region}).onTap);
}

void PaintedList::openMenu(const QString& key, int region) {
    react(this, _gesturesOf(Spot{key, region}).secondaryClick(), mapToGlobal(rowRect(key).center()));
}

void PaintedList::_move(std::optional<Spot>& marker, std::optional<Spot> spot) {
    if (marker == spot) {
        return;
    }
    for (const std::optional<Spot>& each : {marker, spot}) {
        if (each) {
            update(rowRect(each->key));
        }
    }
    marker = std::move(spot);
}

void PaintedList::_stepRow(int step) {
    if (rowCount() == 0) {
        return;
    }
    const int current = _current ? _store->indexOf(_current->key) : -1;
    const int next = std::clamp(current < 0 ? _visibleRange().first : current + step, 0, rowCount() - 1);
    const QString key = _store->at(next).row.key;
    _move(_current, Spot{key});
    // Through `reveal`, so that walking towards an end asks for the next page as scrolling does.
    reveal(_rectOf(next));
    scrollToRow(key);
}

void PaintedList::_stepRegion(int step) {
    if (const RowLayout* layout = _layoutOf(_current)) {
        const int last = int(layout->regions().size()) - 1;
        _move(_current, Spot{_current->key, std::clamp(_current->region + step, -1, last)});
    }
}

bool PaintedList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
        _animation.stop();
        _tracker.cancel();
        [[fallthrough]];
    case QEvent::Leave:
        _move(_hovered, std::nullopt);
        // Unless the user has scrolled since, the top comes back with what was held above it.
        if (_heldOffset && std::exchange(_heldOffset, std::nullopt) == offset()) {
            scrollTo(0);
        }
        break;
    case QEvent::FocusIn:
        if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
            reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            _stepRow(0);
        }
        break;
    case QEvent::ToolTip:
        if (const RowLayout* layout = _layoutOf(_hovered); layout && _hovered->region >= 0) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                               plainToolTip(layout->regions()[_hovered->region].toolTip), this);
            return true;
        }
        break;
    default:
        break;
    }
    return Scroller::event(event);
}

void PaintedList::keyPressEvent(QKeyEvent* event) {
    if (!hasFocus() || event->modifiers().testFlag(Qt::AltModifier)) {
        return Scroller::keyPressEvent(event);
    }
    switch (event->key()) {
    case Qt::Key_Up:
        return _stepRow(-1);
    case Qt::Key_Down:
        return _stepRow(1);
    case Qt::Key_Left:
        return _stepRegion(-1);
    case Qt::Key_Right:
        return _stepRegion(1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return react(this, event->isAutoRepeat() ? Action() : _gesturesOf(_current).onTap);
    case Qt::Key_Menu:
        return react(this, _gesturesOf(_current).secondaryClick(),
                     mapToGlobal(_current ? rowRect(_current->key).center() : QPoint()));
    default:
        Scroller::keyPressEvent(event);
    }
}

void PaintedList::mousePressEvent(QMouseEvent* event) {
    Scroller::mousePressEvent(event);
    _pressed = _spotAt(event->position().toPoint());
    _move(_hovered, _pressed);
    _move(_current, std::nullopt);
    if (_tracker.press(*event, _gesturesOf(_pressed))) {
        event->accept();
    }
}

void PaintedList::mouseMoveEvent(QMouseEvent* event) {
    _tracker.move(*event);
    _move(_hovered, _spotAt(event->position().toPoint()));
    const bool overButton = _hovered && _hovered->region >= 0 && _gesturesOf(_hovered).onTap;
    setCursor(overButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!_tracker.isPressed()) {
        Scroller::mouseMoveEvent(event);
    }
}

void PaintedList::mouseReleaseEvent(QMouseEvent* event) {
    if (!_tracker.release(*event)) {
        Scroller::mouseReleaseEvent(event);
    }
}

} // namespace quorvia::ui
