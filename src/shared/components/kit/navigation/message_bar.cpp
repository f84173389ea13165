#include "shared/components/kit/navigation/message_bar.h"

#include "shared/components/kit/layout/boxes.h"
#include "shared/components/kit/list/painted_content.h"
#include "shared/components/kit/navigation/navigator.h"
#include "shared/components/kit/theme/app_theme.h"
#include "shared/components/kit/theme/painting.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace quorvia::ui {
namespace {

constexpr int kShadow = 12;
constexpr int kGap = 8;
constexpr int kSide = 24;
constexpr int kLongestLine = 520;
constexpr int kMostLines = 6;
constexpr Insets kInsets(kShadow + 18, kShadow + 11);

TextBlock blockOf(const QString& text, int width) {
    return {text, type::kBody.in(color::kWhite), width, kMostLines};
}

MessageBar* barAround(const QWidget* context) {
    const Navigator* navigator = Navigator::of(context);
    return navigator ? &navigator->messages() : nullptr;
}

/// Whether the user works the widget with a click or the keyboard. The kit's controls take the focus, or hand it to
/// the field that they frame. Pages and painted lists take it too, but what they show is content, as is read-only text
/// and a scroll bar.
bool isControl(const QWidget& widget) {
    if (qobject_cast<const Route*>(&widget) || qobject_cast<const QScrollBar*>(&widget) ||
        dynamic_cast<const PaintedContent*>(&widget)) {
        return false;
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        return !text->isReadOnly();
    }
    if (const QWidget* proxy = widget.focusProxy()) {
        return isControl(*proxy);
    }
    return widget.focusPolicy() != Qt::NoFocus;
}

/// The part of the widget that its containers leave in sight, in the coordinates of `area`.
QRect seenIn(const QWidget& widget, const QWidget& area) {
    QRect seen = widget.rect();
    for (const QWidget* each = &widget; each != &area && each->parentWidget(); each = each->parentWidget()) {
        seen = seen.translated(each->pos()) & each->parentWidget()->rect();
    }
    return seen;
}

void collectControls(const QWidget& widget, const QWidget& area, std::vector<QRect>& boxes) {
    for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden()) {
            continue;
        }
        if (!isControl(*child)) {
            collectControls(*child, area, boxes);
        } else if (const QRect seen = seenIn(*child, area); !seen.isEmpty()) {
            // A disabled control counts too: a page turns its controls off while a request runs, shows what failed,
            // and turns them on again under the message.
            boxes.push_back(seen);
        }
    }
}

} // namespace

MessageBar::MessageBar() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    hide();
}

void MessageBar::enqueue(const QString& text, std::chrono::milliseconds duration) {
    if (text.isEmpty()) {
        return;
    }
    _queue.push_back({text, duration});
    if (_queue.size() == 1) {
        _showFirst();
    }
}

void MessageBar::hideCurrent() {
    if (!_queue.empty()) {
        _queue.pop_front();
        _showFirst();
    }
}

void MessageBar::clear() {
    _queue.clear();
    _showFirst();
}

QString MessageBar::current() const {
    return _queue.empty() ? QString() : _queue.front().text;
}

QStringList MessageBar::pending() const {
    QStringList texts;
    for (const Message& message : _queue) {
        texts.append(message.text);
    }
    return texts;
}

void MessageBar::findPlace() {
    if (isHidden() || !parentWidget()) {
        return;
    }
    const auto* navigator = qobject_cast<const Navigator*>(parentWidget());
    setGeometry(_placeIn(*parentWidget(), navigator ? navigator->top() : nullptr,
                         navigator ? navigator->overlays() : std::vector<const QWidget*>()));
}

QRect MessageBar::_placeIn(const QWidget& area, const Route* top, const std::vector<const QWidget*>& overlays) const {
    const int width = std::min(sizeHint().width(), area.width() - 2 * kSide);
    const QSize size(width, heightForWidth(width));
    std::vector<QRect> controls;
    // What a dialog lays over the page is read as a whole, so the bar keeps off it where it can.
    std::vector<QRect> panels;
    // What lies over the pages, as a running call's bar, has controls of its own.
    for (const QWidget* overlay : overlays) {
        if (overlay->isHidden()) {
            continue;
        }
        if (!isControl(*overlay)) {
            collectControls(*overlay, area, controls);
        } else if (const QRect seen = seenIn(*overlay, area); !seen.isEmpty()) {
            controls.push_back(seen);
        }
    }
    if (top) {
        collectControls(*top, area, controls);
        for (const QWidget* panel : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!top->isOpaque() && !panel->isHidden() && !panel->isWindow()) {
                panels.push_back(seenIn(*panel, area));
            }
        }
    }
    // The shadow is part of the widget, so the box itself keeps a gap below the title bar and above the foot.
    const int highest = AppTheme::light().titleBar.height + kGap - kShadow;
    const int lowest = area.height() - kSide + kShadow - size.height();
    std::vector<int> tops{highest, lowest};
    // Else the highest place just below a control or a dialog, as under a search field.
    std::vector<int> belowOthers;
    for (const std::vector<QRect>* boxes : {&controls, &panels}) {
        for (const QRect& box : *boxes) {
            if (const int below = box.bottom() + 1; below > highest && below < lowest) {
                belowOthers.push_back(below);
            }
        }
    }
    std::ranges::sort(belowOthers);
    tops.insert(tops.end(), belowOthers.begin(), belowOthers.end());

    const auto hidden = [](const QRect& place, const std::vector<QRect>& boxes) {
        qint64 covered = 0;
        for (const QRect& box : boxes) {
            const QRect both = place & box;
            covered += qint64(both.width()) * both.height();
        }
        return covered;
    };
    const int left = (area.width() - width) / 2;
    QRect best;
    std::pair leastHidden(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max());
    for (const int y : tops) {
        const QRect place(QPoint(left, y), size);
        if (const std::pair covered(hidden(place, controls), hidden(place, panels)); covered < leastHidden) {
            best = place;
            leastHidden = covered;
            if (covered == std::pair<qint64, qint64>()) {
                break;
            }
        }
    }
    return best;
}

void MessageBar::_showFirst() {
    setAccessibleName(current());
    setVisible(!_queue.empty());
    findPlace();
    update();
    if (_queue.empty()) {
        _timer.stop();
        return;
    }
    _timer.start(_queue.front().duration, [this] { hideCurrent(); });
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QSize MessageBar::sizeHint() const {
    return blockOf(current(), kLongestLine).size().grownBy(kInsets);
}

int MessageBar::heightForWidth(int width) const {
    return blockOf(current(), width - 2 * kInsets.left()).size().grownBy(kInsets).height();
}

void MessageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect().marginsRemoved(Insets(kShadow));
    drawShadow(painter, box, 10, kShadow);
    drawBox(painter, box, color::kDarkSurface, 10);
    blockOf(current(), width() - 2 * kInsets.left()).draw(painter, {kInsets.left(), kInsets.top()});
}

void showMessage(const QWidget* context, const QString& text, std::chrono::milliseconds duration) {
    if (MessageBar* bar = barAround(context)) {
        bar->enqueue(text, duration);
    }
}

void replaceMessage(const QWidget* context, const QString& text, std::chrono::milliseconds duration) {
    if (MessageBar* bar = barAround(context)) {
        bar->hideCurrent();
        bar->enqueue(text, duration);
    }
}

void clearMessages(const QWidget* context) {
    if (MessageBar* bar = barAround(context)) {
        bar->clear();
    }
}

} // namespace quorvia::ui
