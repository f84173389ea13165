#include "host/host_window.h"

#include "base/text.h"
#include "host/os/native_window.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace quorvia::host {

using host_api::LifecycleState;

namespace {

constexpr QRect kOuterGeometry(10, 10, 1280, 720);
/// The least room in which every screen keeps its panes, its controls and its header whole.
constexpr QSize kMinimumSize(900, 600);
constexpr QStringView kTitleSuffix = u"\u200B\u2060\u200B\u2060\u2060\u200B\u2060\u200B";
constexpr qsizetype kBalloonTitleLength = 63;
constexpr qsizetype kBalloonBodyLength = 255;

QString titleFor(int profile) {
    return (profile == 1 ? u"Quorvia"_s : u"Quorvia - 账号窗口 %1"_s.arg(profile)).append(kTitleSuffix);
}

QString toolTipFor(int unread) {
    return unread > 0 ? u"Quorvia（%1条未读）"_s.arg(unread) : u"Quorvia"_s;
}

// The system counts UTF-16 units and would cut an emoji in half.
QString cutTo(const QString& text, qsizetype length) {
    return text.size() <= length ? text : text.first(text[length].isLowSurrogate() ? length - 1 : length);
}

// The frame's size is known once the native window exists.
void placeWithFrame(QWidget& window) {
    if (!window.isMaximized()) {
        window.setGeometry(kOuterGeometry.marginsRemoved(window.windowHandle()->frameMargins()));
    }
}

// A small or strongly scaled screen may have less room than that; the window must still fit on it.
void limitSize(QWidget& window) {
    if (const QScreen* screen = window.windowHandle()->screen()) {
        const QMargins frame = window.windowHandle()->frameMargins();
        const QSize room = screen->availableSize().shrunkBy(frame);
        window.setMinimumSize(kMinimumSize.boundedTo(room));
    }
}

} // namespace

HostWindow::HostWindow(int profile, Tray& tray) : _tray(tray) {
    setWindowTitle(titleFor(profile));
    connect(&tray, &Tray::openRequested, this, &HostWindow::showAndFocusWindow);
}

void HostWindow::open(QWidget& root) {
    // A change of parent forgets where the application put the focus.
    QWidget* focused = root.focusWidget() ? root.focusWidget() : &root;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(&root);
    focused->setFocus();

    os::updateTitleBarTheme(winId());
    _followScreen(windowHandle()->screen());
    connect(windowHandle(), &QWindow::screenChanged, this, &HostWindow::_followScreen);
    placeWithFrame(*this);
    if (windowHandle()->frameMargins().isNull()) {
        // X11 adds the frame only to a window that is shown, and would leave its title bar off the screen.
        connect(
            windowHandle(), &QWindow::activeChanged, this,
            [this] {
                limitSize(*this);
                placeWithFrame(*this);
            },
            Qt::SingleShotConnection);
    }

    setupTrayIcon();
    show();
}

void HostWindow::retire() {
    _retired = true;
    if (std::exchange(_trayIconPresent, false)) {
        _tray.remove();
    }
    hide();
}

bool HostWindow::setupTrayIcon() {
    if (!_trayIconPresent && !_retired) {
        _trayIconPresent = _tray.add(toolTipFor(_unreadCount));
    }
    return _trayIconPresent;
}

void HostWindow::setUnreadCount(int count) {
    _unreadCount = std::max(count, 0);
    if (setupTrayIcon()) {
        _tray.setToolTip(toolTipFor(_unreadCount));
    }
}

void HostWindow::showBalloonNotification(const QString& title, const QString& body) {
    if (setupTrayIcon()) {
        _tray.showBalloon(title.isEmpty() ? u"Quorvia"_s : cutTo(title, kBalloonTitleLength),
                          body.isEmpty() ? u"收到一条新消息"_s : cutTo(body, kBalloonBodyLength));
    }
}

void HostWindow::showAndFocusWindow() {
    if (_retired) {
        return;
    }
    // Not showNormal(), which would also undo maximising.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool HostWindow::isForeground() const {
    return _currentState() == LifecycleState::resumed;
}

bool HostWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
        _reportState();
        break;
    default:
        break;
    }
    return handled;
}

void HostWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (setupTrayIcon()) {
        hide();
    } else {
        // Without an icon there would be no way back to a hidden window.
        setWindowState(windowState() | Qt::WindowMinimized);
    }
}

bool HostWindow::nativeEvent(const QByteArray& type, void* message, qintptr* result) {
    if (os::announcesThemeChange(message)) {
        os::updateTitleBarTheme(winId());
    }
    return QWidget::nativeEvent(type, message, result);
}

LifecycleState HostWindow::_currentState() const {
    if (!isVisible() || isMinimized()) {
        return LifecycleState::hidden;
    }
    return isActiveWindow() ? LifecycleState::resumed : LifecycleState::inactive;
}

void HostWindow::_followScreen(QScreen* screen) {
    disconnect(_screenRoom);
    if (screen != nullptr) {
        _screenRoom = connect(screen, &QScreen::availableGeometryChanged, this, [this] { limitSize(*this); });
    }
    limitSize(*this);
}

void HostWindow::_reportState() {
    const LifecycleState state = _currentState();
    if (!_retired && std::exchange(_reportedState, state) != state) {
        emit lifecycleChanged(state);
    }
}

} // namespace quorvia::host
