#pragma once

#include "base/task.h"
#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/layout/boxes.h"
#include "shared/components/kit/theme/colors.h"

#include <QEasingCurve>
#include <QWidget>

#include <chrono>
#include <optional>

class QScrollBar;

namespace quorvia::ui {

struct ScrollOptions {
    /// Runs on a drag down or a wheel turn that begins at the top, and on F5. A spinner shows until it ends.
    std::function<Task<>()> onRefresh;
    /// Runs on every scroll that ends within `nearDistance` of that end, and on the wheel when nothing can scroll.
    Action onNearEnd;
    /// Runs only for the user's own reach for the start: a drag of the bar, or the wheel or keys moving towards it,
    /// that ends within `nearDistance` of it, and a wheel turn up that cannot move. What the program scrolls never
    /// runs it, so that a history loads older pages only when the user asks.
    Action onNearStart;
    int nearDistance = 260;
};

/// A window onto longer content, with a thin bar above it, paging and pull-to-refresh.
class Scroller : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] int offset() const;
    [[nodiscard]] int maxOffset() const;
    void scrollTo(int offset);
    void scrollToEnd();
    /// Scrolls as little as shows the rectangle, given in this widget's coordinates.
    void reveal(const QRect& rect);
    /// Moves over the duration to the offset that `target` answers at each frame, so that a target that moves as
    /// rows are measured is still met. The user's wheel, keys or bar, or a later glide, end it where it is.
    Task<> glideTo(std::function<int()> target, std::chrono::milliseconds duration,
                   QEasingCurve curve = QEasingCurve::OutCubic);
    [[nodiscard]] bool isGliding() const { return _gliding; }

    [[nodiscard]] bool canRefresh() const { return bool(_options.onRefresh); }
    [[nodiscard]] bool isRefreshing() const { return _refreshing; }
    Task<> refresh();

signals:
    /// The offset changed, by the user's doing or through `scrollTo`.
    void scrolled();

protected:
    Scroller(Qt::Orientation orientation, ScrollOptions options);

    /// Tells the content's length and the offset that keeps it in place. Counts as no scroll.
    void setExtent(int contentLength, int offset);
    /// Puts the content where the offset and the size say.
    virtual void arrange() = 0;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] int _viewLength() const;
    /// Moves as the user asked, through the wheel, the keys or the bar.
    void _scrollByUser(int offset, bool dragged = false);
    void _reportNearEnds(bool userReachesStart);
    void _showPull(int distance);
    void _stopGlide();

    ScrollOptions _options;
    Qt::Orientation _orientation;
    QScrollBar* _bar;
    QWidget* _indicator = nullptr;
    std::optional<int> _dragStart;
    std::optional<quint64> _lastWheelTime;
    int _wheelPull = 0;
    bool _wheelBeganAtTop = false;
    bool _adjusting = false;
    /// While the user's drag of the bar, or a move of theirs towards the start, is being applied.
    bool _userReachesStart = false;
    bool _refreshing = false;
    bool _gliding = false;
    quint64 _glide = 0;
};

/// Scrolls the child up and down. A child shorter than the view is given the view's height.
Scroller* scroll(QWidget* child, ScrollOptions options = {});
/// One line, such as chips, that the wheel moves sideways. An end that has more beyond it fades into `ground`, the
/// colour that the line stands on, so that a cut chip reads as more to scroll to.
Scroller* scrollSideways(QWidget* child, QColor ground = color::kSurface);

/// The body of a form or a settings page: a padded, scrolling column inside the centred width cap.
Scroller* form(const Items& items, ScrollOptions options = {});

/// Scrolls whatever holds the widget until it shows.
void ensureVisible(QWidget* widget);

} // namespace quorvia::ui
