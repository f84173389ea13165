#include "shared/components/kit/navigation/message_bar.h"

#include "shared/components/kit/navigation/navigator.h"
#include "shared/components/kit/theme/app_theme.h"
#include "shared/components/kit/theme/painting.h"

#include <QAccessible>
#include <QPainter>

namespace quorvia::ui {
namespace {

constexpr int kShadow = 12;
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

} // namespace

Insets MessageBar::placement() {
    constexpr int kGap = 8;
    constexpr int kSide = 24;
    // The shadow is part of the widget, so the box itself starts a gap below the title bar.
    return {kSide, AppTheme::light().titleBar.height + kGap - kShadow, kSide, kSide};
}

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

void MessageBar::_showFirst() {
    setAccessibleName(current());
    updateGeometry();
    setVisible(!_queue.empty());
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
