#include "shared/components/kit/list/painted_list.h"

#include "base/async.h"
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/layout/item_layout.h"
#include "shared/components/kit/list/row_store.h"
#include "shared/components/kit/theme/animation.h"
#include "shared/components/kit/theme/painting.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace quorvia::ui {
namespace {

/// Freeing more rows than this takes longer than a frame, so they go once the rows that replace them are shown.
constexpr std::size_t kRowsFreedAtOnce = 500;

} // namespace

PaintedList::PaintedList(ListOptions options)
    : Scroller(Qt::Vertical, options.scroll), _options(std::move(options)), _store(std::make_unique<RowStore>()) {
    _exposeToAssistiveTechnology();
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    for (QWidget** end : {&_options.footer, &_options.header, &_options.empty}) {
        if (*end) {
            *end = padded(0, *end);
            (*end)->setParent(this);
            (*end)->lower();
        }
    }
    named(_options.name, this);
    if (_options.rows) {
        onSync(this, [this] { setRows(_options.rows()); });
    }
}

PaintedList::~PaintedList() = default;

void PaintedList::setRows(ListRows rows) {
    struct Seen {
        QString key;
        int y;
    };
    std::vector<Seen> seen;
    const auto [first, last] = _visibleRange();
    for (int index = first; index < last; ++index) {
        seen.push_back({_store->at(index).row.key, _rectOf(index).y()});
    }
    const QSize hint = sizeHint();
    std::vector<RowStore::Entry> replaced = _store->replace(std::move(rows), _options.rowHeight);
    if (replaced.size() > kRowsFreedAtOnce) {
        releaseAfterThisTurn(this, std::move(replaced));
    }

    std::vector<Anchor> candidates;
    for (const Seen& row : seen) {
        if (const int index = _store->indexOf(row.key); index >= 0) {
            candidates.push_back({index, row.y});
        }
    }
    Anchor anchor{.atEnd = _options.followsEnd && _atEnd};
    // At the very top, new rows come into view, unless they are the older part of a history.
    if (!anchor.atEnd && !candidates.empty() && (offset() > 0 || _options.followsEnd)) {
        // The row with the middle shift, so that the view does not follow one that jumped away.
        std::ranges::sort(candidates, {},
                          [this](const Anchor& row) { return std::pair(_store->topOf(row.index) - row.y, row.index); });
        anchor = candidates[(candidates.size() - 1) / 2];
    }
    _settle(anchor);
    if (sizeHint() != hint) {
        updateGeometry();
    }
}

void PaintedList::invalidateRow(const QString& key) {
    if (const int index = _store->indexOf(key); index >= 0) {
        const Anchor anchor = _anchor();
        _store->dropLayout(index);
        _settle(anchor);
    }
}

int PaintedList::rowCount() const {
    return _store->count();
}

QStringList PaintedList::visibleKeys() const {
    QStringList keys;
    const auto [first, last] = _visibleRange();
    for (int index = first; index < last; ++index) {
        keys.append(_store->at(index).row.key);
    }
    return keys;
}

QRect PaintedList::rowRect(const QString& key) const {
    const int index = _store->indexOf(key);
    return index < 0 ? QRect() : _rectOf(index);
}

bool PaintedList::scrollToRow(const QString& key, Align align) {
    const int index = _store->indexOf(key);
    if (index < 0) {
        return false;
    }
    if (!_store->at(index).layout) {
        _layOut(index);
    }
    const QRect row = _rectOf(index);
    const int y = align == Align::Fill ? std::clamp(row.y(), 0, std::max(0, height() - row.height()))
                                       : offsetFor(align, height(), row.height());
    const int before = offset();
    _settle({index, y});
    _atEnd = offset() >= maxOffset();
    if (offset() != before) {
        _heldOffset.reset();
        emit scrolled();
    }
    return true;
}

std::vector<PaintedItem> PaintedList::paintedItems() const {
    std::vector<PaintedItem> items;
    const auto [first, last] = _visibleRange();
    for (int index = first; index < last; ++index) {
        if (const RowLayout* layout = _store->at(index).layout.get()) {
            const QRect row = _rectOf(index);
            for (PaintedItem item : layout->items()) {
                item.rect.translate(row.topLeft());
                item.group = row;
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

QSize PaintedList::sizeHint() const {
    // The empty view asks for its own height only, since the room it fills follows the list's.
    const int empty = _emptyHeight > 0 ? _options.empty->heightForWidth(_rowWidth) : 0;
    return {320, std::clamp(_contentLength() - _emptyHeight + std::max(empty, 0), _options.rowHeight, 420)};
}

void PaintedList::arrange() {
    const bool wasScrolled = offset() != _settledOffset;
    if (wasScrolled) {
        _atEnd = offset() >= maxOffset();
    }
    Anchor anchor = _anchor();
    anchor.atEnd = anchor.atEnd || (wasScrolled && _atEnd);
    _settle(anchor);
    if (wasScrolled && _hovered) {
        _move(_hovered, _spotAt(mapFromGlobal(QCursor::pos())));
    }
}

PaintedList::Anchor PaintedList::_anchor() const {
    const auto [first, last] = _visibleRange();
    Anchor anchor{.atEnd = _options.followsEnd && _atEnd};
    if (offset() > 0 && first < last) {
        // A row that was seen before, so that measuring those that come into view moves nothing.
        anchor.index = first;
        for (int index = last - 1; index >= first; --index) {
            anchor.index = _store->at(index).layout ? index : anchor.index;
        }
        anchor.y = _rectOf(anchor.index).y();
    }
    return anchor;
}

void PaintedList::_measureEnds() {
    const int rowWidth = _options.maxWidth > 0 ? std::min(width(), _options.maxWidth) : width();
    if (std::exchange(_rowWidth, rowWidth) != rowWidth) {
        _store->dropAllLayouts();
    }
    _headerHeight = _options.header ? _options.header->heightForWidth(rowWidth) : 0;
    _footerHeight = _options.footer ? _options.footer->heightForWidth(rowWidth) : 0;
    _emptyHeight = 0;
    if (_options.empty && _store->count() == 0) {
        const int room = qRound(height() * _options.emptyShare) - _headerHeight - _footerHeight;
        _emptyHeight = std::max(room, _options.empty->heightForWidth(rowWidth));
    }
}

void PaintedList::_settle(Anchor anchor) {
    const int headerBefore = _headerHeight;
    // Rows held for the pointer stay held through whatever else comes above them, until the user scrolls.
    const bool wasHeld = _heldOffset == offset();
    _measureEnds();
    int before = offset();
    // At the top a header that grows or shrinks moves the rows, unless the pointer is on them: a click aimed at one
    // must not land on its neighbour. What came above is shown once the pointer has left. A pointer on the header
    // itself is working it, and sees it grow where it is.
    const bool onRows = underMouse() && !(_options.header && _options.header->underMouse());
    const bool held =
        anchor.index < 0 && !anchor.atEnd && _headerHeight != headerBefore && onRows && _store->count() > 0;
    if (held) {
        before = std::max(0, before + _headerHeight - headerBefore);
    }
    // A list too short to scroll has room below its rows while it holds them, or they would move after all.
    const bool holding = (held || wasHeld) && !anchor.atEnd;
    // Each row that is measured may move the others, so the view is worked out again after each.
    for (bool complete = false; !complete;) {
        const int anchored = anchor.index < 0 ? before : _headerHeight + _store->topOf(anchor.index) - anchor.y;
        const int wanted = anchor.atEnd ? _contentLength() : anchored;
        const int room = holding ? std::max(0, wanted + height() - _contentLength()) : 0;
        setExtent(_contentLength() + room, wanted);
        auto [index, last] = _visibleRange();
        while (index < last && _store->at(index).layout) {
            ++index;
        }
        complete = index >= last;
        if (!complete) {
            _layOut(index);
        }
    }
    _settledOffset = offset();
    _heldOffset = holding && offset() > 0 ? std::optional(offset()) : std::nullopt;
    _store->dropLayoutsFarFrom(_visibleRange().first);

    const int left = (width() - _rowWidth) / 2;
    if (_options.header) {
        _options.header->setGeometry(left, -offset(), _rowWidth, _headerHeight);
    }
    if (_options.footer) {
        _options.footer->setGeometry(left, _contentLength() - _footerHeight - offset(), _rowWidth, _footerHeight);
    }
    if (_options.empty) {
        _options.empty->setGeometry(left, _headerHeight - offset(), _rowWidth, _emptyHeight);
        _options.empty->setVisible(_emptyHeight > 0);
    }
    _repaintChanges();
}

void PaintedList::_layOut(int index) {
    const ListRow& row = _store->at(index).row;
    const auto repaint = [list = QPointer(this), key = row.key] {
        if (list) {
            list->update(list->rowRect(key));
        }
    };
    auto layout = std::make_unique<RowLayout>(_rowWidth, _options.rowHeight, repaint);
    // One row that cannot be shown must not take the list with it.
    runGuarded([&] { row.layout(*layout); });
    _store->setLayout(index, std::move(layout));
}

void PaintedList::_repaintChanges() {
    decltype(_shown) shown;
    bool animated = false;
    const auto [first, last] = _visibleRange();
    for (int index = first; index < last; ++index) {
        shown.emplace_back(_rectOf(index), _store->at(index).serial);
        animated = animated || _store->at(index).layout->isAnimated();
    }
    const auto repaintMissing = [this](const auto& rows, const auto& among) {
        for (const auto& row : rows) {
            if (std::ranges::find(among, row) == among.end()) {
                update(row.first);
            }
        }
    };
    repaintMissing(shown, _shown);
    repaintMissing(_shown, shown);
    _shown = std::move(shown);

    if (!animated || !isVisible()) {
        _animation.stop();
    } else if (!_animation.isActive()) {
        _animation.start(Ticker::kFrameMilliseconds, this);
    }
}

int PaintedList::_contentLength() const {
    return _headerHeight + _emptyHeight + _store->totalHeight() + _footerHeight;
}

QRect PaintedList::_rectOf(int index) const {
    return {(width() - _rowWidth) / 2, _headerHeight + _store->topOf(index) - offset(), _rowWidth,
            _store->at(index).height};
}

std::pair<int, int> PaintedList::_visibleRange() const {
    const int top = offset() - _headerHeight;
    const int bottom = top + height() - 1;
    if (bottom < 0 || height() <= 0) {
        return {0, 0};
    }
    return {_store->indexAt(top), std::min(_store->count(), _store->indexAt(bottom) + 1)};
}

void PaintedList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const auto [first, last] = _visibleRange();
    bool animated = false;
    for (int index = first; index < last; ++index) {
        if (_store->at(index).layout && event->region().intersects(_rectOf(index))) {
            _paintRow(painter, index);
            animated = animated || _store->at(index).layout->isAnimated();
        }
    }
    // A row may begin to move after it was placed, as a picture does that is fetched again.
    if (animated && !_animation.isActive()) {
        _animation.start(Ticker::kFrameMilliseconds, this);
    }
}

void PaintedList::_paintRow(QPainter& painter, int index) {
    const RowStore::Entry& entry = _store->at(index);
    const auto& regions = entry.layout->regions();
    const auto regionOf = [&](const Spot& spot) {
        return spot.region >= 0 && spot.region < int(regions.size()) ? &regions[spot.region] : nullptr;
    };
    const bool hovered = _hovered && _hovered->key == entry.row.key;
    const bool pressed = hovered && _tracker.isPressed() && _pressed == _hovered;
    const RowLayout::Region* hoveredRegion = hovered ? regionOf(*_hovered) : nullptr;
    const QColor veil = pressed ? color::kPressed : color::kHover;

    painter.save();
    painter.translate(_rectOf(index).topLeft());
    entry.layout->draw(painter, !hovered ? color::kTransparent : hoveredRegion ? color::kHover : veil);
    if (hoveredRegion && hoveredRegion->gestures.onTap) {
        drawBox(painter, hoveredRegion->rect, veil, hoveredRegion->radius);
    }
    if (hasFocus() && _current && _current->key == entry.row.key) {
        const RowLayout::Region* region = regionOf(*_current);
        drawFocusRing(painter, region ? region->rect : entry.layout->rect(), region ? region->radius : 8);
    }
    painter.restore();
}

void PaintedList::timerEvent(QTimerEvent*) {
    bool animated = false;
    const auto [first, last] = _visibleRange();
    for (int index = first; index < last; ++index) {
        if (const RowLayout* layout = _store->at(index).layout.get(); layout && layout->isAnimated()) {
            update(_rectOf(index));
            animated = true;
        }
    }
    if (!animated) {
        _animation.stop();
    }
}

} // namespace quorvia::ui
