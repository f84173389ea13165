/*
 * Moves content that is longer than its view, with the value of a QScrollBar as the one record of
 * the offset. Wheel, keys, bar and program all end in a change of that value, which makes
 * arrange() move the content before scrolled() is emitted and the nearness to the ends is
 * reported. arrange() answers through setExtent(), which adjusts the bar under a flag so that the
 * change does not lead back into arrange(). WidgetScroller does this for one child widget and,
 * when vertical, also keeps the widget under a resting pointer in place. Refreshing and gliding
 * are coroutines that the same input handlers start or stop.
 */
#include "shared/components/kit/layout/scroller.h"

#include "base/clock.h"
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/surfaces.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace quorvia::ui {
namespace {

constexpr int kBarWidth = 10;
constexpr int kNotch = 120;
constexpr int kPixelsPerNotch = 96;
constexpr int kPullToRefresh = 64;
constexpr int kIndicatorSize = 36;
/// A pause this long, in milliseconds, ends one turn of the wheel.
constexpr quint64 kWheelPause = 400;
constexpr std::chrono::milliseconds kGlideFrame{16};
constexpr int kFadeWidth = 24;

/// Fades the ends of a sideways line that have more beyond them into the ground it stands on.
class EdgeFade final : public QWidget {
public:
    EdgeFade(QWidget* parent, QColor ground) : QWidget(parent), _ground(ground) {
        // The fade lies over the content, so the mouse has to reach the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setEnds(bool start, bool end) {
        // arrange() calls this on every scroll, so only a real change repaints.
        if (std::pair(start, end) != std::pair(_start, _end)) {
            _start = start;
            _end = end;
            update();
        }
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor clear = _ground;
        clear.setAlpha(0);
        // With `towardsRight` the strip grows solid to the right, as the right end needs;
        // otherwise it is solid at its left edge.
        const auto fade = [&](int left, bool towardsRight) {
            QLinearGradient gradient(left, 0, left + kFadeWidth, 0);
            gradient.setColorAt(towardsRight ? 0 : 1, clear);
            gradient.setColorAt(towardsRight ? 1 : 0, _ground);
            painter.fillRect(QRect(left, 0, kFadeWidth, height()), gradient);
        };
        if (_start) {
            fade(0, false);
        }
        if (_end) {
            fade(width() - kFadeWidth, true);
        }
    }

    QColor _ground;
    bool _start = false;
    bool _end = false;
};

class WidgetScroller final : public Scroller {
public:
    WidgetScroller(Qt::Orientation orientation, QWidget* child, ScrollOptions options, QColor ground = {})
        : Scroller(orientation, std::move(options)),
          _sideways(orientation == Qt::Horizontal),
          _child(padded(0, child)),
          _fade(ground.isValid() ? new EdgeFade(this, ground) : nullptr) {
        _child->setParent(this);
        // setParent() put the child above the bar and the fade, which were made before it, so it
        // goes back beneath them.
        _child->lower();
        QSizePolicy policy(QSizePolicy::Expanding, _sideways ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        policy.setHeightForWidth(!_sideways);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return _child->sizeHint(); }
    int heightForWidth(int width) const override { return _child->heightForWidth(width); }

private:
    void arrange() override {
        if (_sideways) {
            // A line shorter than the view is stretched to it. The child is placed only after
            // setExtent(), because the bar may cut the offset: with 500 of content in a view of
            // 300, an offset of 250 becomes 200.
            const int length = std::max(width(), _child->sizeHint().width());
            setExtent(length, offset());
            _child->setGeometry(-offset(), 0, length, height());
            if (_fade) {
                _fade->setGeometry(rect());
                _fade->raise();
                _fade->setEnds(offset() > 0, offset() < maxOffset());
            }
        } else {
            _arrangeDown();
        }
    }

    // What comes or goes above the widget under a resting pointer moves the content around it instead, so that a
    // click aimed at that widget still lands on it. The content has room below for that while it is held, and what
    // came above at the top shows once the pointer has left. The user's own scroll ends the hold.
    void _arrangeDown() {
        const int length = std::max(height(), _child->heightForWidth(width()));
        // _settledOffset is what the last pass left in the bar, so any difference means that
        // someone has scrolled since.
        const bool scrolled = offset() != _settledOffset;
        if (scrolled) {
            _held = false;
        }
        // The content position at the view's top. As the lead is taken off here, dropping it when
        // a hold ends leaves the content where it was.
        int wanted = offset() - _lead;
        _child->setGeometry(0, _lead - offset(), width(), length);
        // The anchor is measured next, so the child's layout must already have moved its widgets
        // to their new places.
        if (QLayout* layout = _child->layout()) {
            layout->activate();
        }
        if (!scrolled && _anchor && _anchor->isVisible() && _isResting()) {
            // The content position that would put the anchor back at its old height in the view.
            // If 40 pixels come in above an anchor at 100 while the offset is 0, it now lies at
            // 140, so 40 is wanted and the newcomer stays hidden above. If 40 go instead, the
            // result is -40, which becomes a lead of 40.
            const int anchored = _anchor->mapTo(_child, QPoint()).y() - _anchorY;
            if (anchored != wanted && !_held) {
                _held = true;
                _heldFromTop = offset() == 0;
            }
            wanted = anchored;
        }
        // What went from above at the top leaves a gap there instead, while the content is held.
        _lead = _held ? std::max(0, -wanted) : 0;
        wanted = std::max(0, wanted);
        // Lets the bar reach the wanted offset when the content is too short for it: a length and
        // a height of 300 with 40 wanted need 40 of room.
        const int room = _held ? std::max(0, wanted + height() - length) : 0;
        setExtent(length + _lead + room, wanted);
        _child->move(0, _lead - offset());
        // Read back from the bar, which may have cut the wanted value to its range.
        _settledOffset = offset();
        // The content may have moved under a still pointer, so the anchor and its height are taken
        // afresh for the next pass.
        _takeAnchor(mapFromGlobal(_pointer));
    }

    [[nodiscard]] bool _isResting() const {
        return underMouse() && QGuiApplication::mouseButtons() == Qt::NoButton && !isGliding() && !isRefreshing();
    }

    void _takeAnchor(QPoint pointer) {
        QWidget* under = rect().contains(pointer) && underMouse() ? childAt(pointer) : nullptr;
        // Only something inside the content can be an anchor. The bar is not part of it, and the
        // child itself says nothing about what moved within it.
        _anchor = under && under != _child && _child->isAncestorOf(under) ? under : nullptr;
        _anchorY = _anchor ? _anchor->mapTo(this, QPoint()).y() : 0;
    }

    void _release() {
        qApp->removeEventFilter(this);
        // Without an anchor, the arranging below cannot start a new hold.
        _anchor = nullptr;
        // Cleared before scrollTo(), which runs arrange() at once. The arrange() after it is
        // needed too, since scrollTo(0) does nothing at offset 0 and the lead or room would
        // remain.
        if (std::exchange(_held, false)) {
            if (_heldFromTop && offset() == _settledOffset) {
                scrollTo(0);
            }
            arrange();
        }
    }

    // Installed on the application while the pointer is inside, because moves over the content's
    // widgets go to them and not to this view. It only watches and lets each event through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
            (watched == this || isAncestorOf(static_cast<QWidget*>(watched)))) {
            _pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            _takeAnchor(mapFromGlobal(_pointer));
        }
        return false;
    }

    bool event(QEvent* event) override {
        // The size hints come from the child, so the outer layout must ask for them again when the
        // child's change.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
            updateGeometry();
        }
        if (!_sideways && event->type() == QEvent::Enter) {
            _pointer = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
            qApp->installEventFilter(this);
        } else if (!_sideways && (event->type() == QEvent::Leave || event->type() == QEvent::Hide)) {
            _release();
        }
        return Scroller::event(event);
    }

    /// First, because making the children below already sends this view events that read it.
    bool _sideways;
    QWidget* _child;
    EdgeFade* _fade;
    /// Where the pointer last moved on the screen, and the widget under it with its top in this view.
    QPoint _pointer;
    // Turns null if the widget is deleted, and the next pass then keeps the offset instead.
    QPointer<QWidget> _anchor;
    int _anchorY = 0;
    int _settledOffset = 0;
    /// Room kept above the content while it is held.
    int _lead = 0;
    bool _held = false;
    bool _heldFromTop = false;
};

} // namespace

Scroller::Scroller(Qt::Orientation orientation, ScrollOptions options)
    : _options(std::move(options)), _orientation(orientation), _bar(new QScrollBar(orientation, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _bar->setRange(0, 0);
    _bar->setSingleStep(kPixelsPerNotch / 3);
    _bar->hide();
    connect(_bar, &QScrollBar::sliderPressed, this, &Scroller::_stopGlide);
    // Every move of the user's on the bar, its handle dragged or its track clicked, comes as an action before the
    // bar takes its new value, so that value is applied here as the user's.
    connect(_bar, &QScrollBar::actionTriggered, this,
            [this](int action) { _scrollByUser(_bar->sliderPosition(), action == QAbstractSlider::SliderMove); });
    connect(_bar, &QScrollBar::valueChanged, this, [this] {
        if (!_adjusting) {
            arrange();
            emit scrolled();
            _reportNearEnds(_userReachesStart);
        }
    });
}

int Scroller::offset() const {
    return _bar->value();
}

int Scroller::maxOffset() const {
    return _bar->maximum();
}

// The bar cuts the offset to its range and signals only a change, so scrolling to the present
// offset neither arranges nor emits.
void Scroller::scrollTo(int offset) {
    _bar->setValue(offset);
}

void Scroller::scrollToEnd() {
    // Brings the range up to date first, or the end could be that of the content's former length.
    arrange();
    scrollTo(maxOffset());
}

void Scroller::reveal(const QRect& rect) {
    const bool vertical = _orientation == Qt::Vertical;
    const int start = vertical ? rect.y() : rect.x();
    const int overhang = start + (vertical ? rect.height() : rect.width()) - _viewLength();
    // In a view of 300, a rectangle from 280 to 330 overhangs by 30 and scrolls by 30, while one
    // starting at -20 scrolls by -20. For one longer than the view the smaller value, `start`,
    // wins, so its beginning shows.
    scrollTo(offset() + std::min(start, std::max(0, overhang)));
}

Task<> Scroller::glideTo(std::function<int()> target, std::chrono::milliseconds duration, QEasingCurve curve) {
    // Each glide has its own number. One that wakes to find another number ends without moving,
    // and its cleanup leaves `_gliding` to the newer glide.
    const quint64 glide = ++_glide;
    _gliding = true;
    const Finally done(this, [this, glide] {
        if (_glide == glide) {
            _gliding = false;
        }
    });
    const int start = offset();
    const Instant began = Clock::current().now();
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::current().now() - began);
        // A duration of zero or less jumps straight to the target and avoids the division.
        const double progress = duration.count() <= 0 ? 1.0 : std::min(1.0, double(elapsed.count()) / duration.count());
        // Works from the fixed start and not from the last frame: from 100 towards 300, halfway is
        // 200, and if the target has moved to 400 by then it is 250.
        scrollTo(start + qRound((target() - start) * curve.valueForProgress(progress)));
        if (progress >= 1.0) {
            co_return;
        }
        co_await Clock::current().delay(kGlideFrame);
        if (_glide != glide) {
            co_return;
        }
    }
}

void Scroller::_stopGlide() {
    ++_glide;
    _gliding = false;
}

Task<> Scroller::refresh() {
    // A second call during a refresh ends at once, so callers need not check for one.
    if (_refreshing || !canRefresh()) {
        co_return;
    }
    _refreshing = true;
    _showPull(kPullToRefresh);
    const Finally done(this, [this] {
        _refreshing = false;
        _showPull(0);
        requestSyncAround(this);
    });
    co_await _options.onRefresh();
}

void Scroller::setExtent(int contentLength, int offset) {
    // Both setRange() and setValue() can emit valueChanged, whose handler would call arrange() and
    // so come back here.
    const QScopedValueRollback adjusting(_adjusting, true);
    // The range must come before the value, which the bar cuts to it. A length of 1000 in a view
    // of 300 gives offsets from 0 to 700.
    _bar->setRange(0, std::max(0, contentLength - _viewLength()));
    _bar->setPageStep(_viewLength());
    _bar->setValue(offset);
    _bar->setVisible(_orientation == Qt::Vertical && maxOffset() > 0);
}

int Scroller::_viewLength() const {
    return _orientation == Qt::Vertical ? height() : width();
}

void Scroller::_scrollByUser(int offset, bool dragged) {
    // The bar signals during scrollTo(), so the flag is still set when its handler reads it. Going
    // from 500 to 400 counts as reaching for the start, 400 to 500 does not, and a drag of the bar
    // counts either way.
    const QScopedValueRollback reaching(_userReachesStart, dragged || offset < this->offset());
    scrollTo(offset);
}

void Scroller::_reportNearEnds(bool userReachesStart) {
    // Nothing remembers an earlier report, so each scroll that ends this near runs the action
    // again. Content shorter than the view is near both ends.
    if (_options.onNearEnd && maxOffset() - offset() < _options.nearDistance) {
        _options.onNearEnd();
    }
    if (_options.onNearStart && userReachesStart && offset() < _options.nearDistance) {
        _options.onNearStart();
    }
}

void Scroller::_showPull(int distance) {
    if (!_indicator) {
        _indicator = surface(spinner(20), {.outline = color::kOutline, .radius = kIndicatorSize, .padding = 8});
        _indicator->setParent(this);
        _indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Slides the spinner in from above the view: a distance of 32 puts its top at -12, and 64 or
    // more at 12.
    const int y = std::min(distance, kPullToRefresh) * 3 / 4 - kIndicatorSize;
    _indicator->setGeometry((width() - kIndicatorSize) / 2, y, kIndicatorSize, kIndicatorSize);
    _indicator->setVisible(distance > 0);
}

bool Scroller::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        arrange();
    }
    return QWidget::event(event);
}

void Scroller::resizeEvent(QResizeEvent*) {
    _bar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
    if (_refreshing) {
        _showPull(kPullToRefresh);
    }
    arrange();
}

void Scroller::wheelEvent(QWheelEvent* event) {
    // Touchpads give pixels directly. A wheel gives angles, where one notch of 120 becomes 96
    // pixels.
    const QPoint turn =
        event->pixelDelta().isNull() ? event->angleDelta() * kPixelsPerNotch / kNotch : event->pixelDelta();
    // A turn up is positive but lowers the offset, hence the signs. A sideways line also follows
    // an ordinary vertical wheel.
    const int pixels = _orientation == Qt::Horizontal && turn.x() != 0 ? -turn.x() : -turn.y();
    if (!_lastWheelTime || event->timestamp() - *_lastWheelTime > kWheelPause) {
        _wheelBeganAtTop = offset() == 0;
        _wheelPull = 0;
    }
    _lastWheelTime = event->timestamp();
    _stopGlide();

    const int before = offset();
    _scrollByUser(before + pixels);
    // Any movement, or a step down, rules out a pull until the next turn of the wheel.
    if (offset() != before || pixels > 0) {
        _wheelBeganAtTop = false;
    }
    // The bar signals nothing when it cannot move, so the ends are reported from here. This lets
    // content too short to scroll still load more.
    if (offset() == before && pixels != 0) {
        _reportNearEnds(pixels < 0);
    }
    _wheelPull -= pixels;
    if (_wheelBeganAtTop && _wheelPull >= kPullToRefresh) {
        // One turn starts at most one refresh, however long it goes on.
        _wheelBeganAtTop = false;
        refresh();
    }
    // A view with nothing to scroll or refresh leaves the wheel to its parent, such as an outer
    // scroller.
    event->setAccepted(maxOffset() > 0 || canRefresh());
}

void Scroller::keyPressEvent(QKeyEvent* event) {
    // A tenth of the view stays in sight across a page: 600 pixels move by 540.
    const int page = _viewLength() * 9 / 10;
    _stopGlide();
    switch (event->key()) {
    case Qt::Key_Up:
        return _scrollByUser(offset() - _bar->singleStep());
    case Qt::Key_Down:
        return _scrollByUser(offset() + _bar->singleStep());
    case Qt::Key_PageUp:
        return _scrollByUser(offset() - page);
    case Qt::Key_PageDown:
        return _scrollByUser(offset() + page);
    case Qt::Key_Home:
        return _scrollByUser(0);
    case Qt::Key_End:
        return scrollToEnd();
    default:
        if (event->key() == Qt::Key_F5 && canRefresh()) {
            refresh();
        } else {
            event->ignore();
        }
    }
}

void Scroller::mousePressEvent(QMouseEvent* event) {
    _dragStart.reset();
    event->setAccepted(event->button() == Qt::LeftButton && _orientation == Qt::Vertical);
    if (event->isAccepted()) {
        setFocus(Qt::MouseFocusReason);
    }
}

// A drag that begins on a control arrives here without its press, so the first move starts the pull.
void Scroller::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton) || !canRefresh() || _refreshing || offset() > 0) {
        event->ignore();
        return;
    }
    const int y = event->position().toPoint().y();
    // Only the first move sets the start, and later ones measure the pull from it.
    _dragStart = _dragStart.value_or(y);
    _showPull(y - *_dragStart);
}

void Scroller::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<int> start = std::exchange(_dragStart, std::nullopt);
    if (!start) {
        event->ignore();
    } else if (event->position().y() - *start >= kPullToRefresh) {
        refresh();
    } else if (!_refreshing) {
        // A pull let go too early hides the spinner, unless a running refresh is showing it.
        _showPull(0);
    }
}

Scroller* scroll(QWidget* child, ScrollOptions options) {
    return new WidgetScroller(Qt::Vertical, child, std::move(options));
}

Scroller* scrollSideways(QWidget* child, QColor ground) {
    return new WidgetScroller(Qt::Horizontal, child, {}, ground);
}

Scroller* form(const Items& items, ScrollOptions options) {
    return scroll(padded({24, 20, 24, 32}, widthCap(column(items, {.gap = 16}))), std::move(options));
}

void ensureVisible(QWidget* widget) {
    constexpr int kAir = 8;
    for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto* scroller = qobject_cast<Scroller*>(outer)) {
            // Mapped anew for each scroller, from the innermost outwards, since an inner one may
            // just have moved the widget.
            const QRect rect(widget->mapTo(scroller, QPoint()), widget->size());
            if (!scroller->rect().contains(rect)) {
                scroller->reveal(rect.marginsAdded(Insets(kAir)));
            }
        }
    }
}

} // namespace quorvia::ui
