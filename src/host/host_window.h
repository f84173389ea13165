#pragma once

#include "host/tray.h"
#include "host_api/host_api.h"

#include <QWidget>

class QScreen;

namespace quorvia::host {

/// The one top-level window, with its tray icon. Closing it only puts it away.
class HostWindow final : public QWidget {
    Q_OBJECT

public:
    HostWindow(int profile, Tray& tray);

    /// Shows the window, filled with the application's root, and adds the tray icon.
    void open(QWidget& root);
    /// Takes the window and the icon off the desktop for good.
    void retire();

    /// Answers whether the icon is there. Whatever needs the icon tries again to add it.
    bool setupTrayIcon();
    void setUnreadCount(int count);
    void showBalloonNotification(const QString& title, const QString& body);

    void showAndFocusWindow();
    [[nodiscard]] bool isForeground() const;

signals:
    void lifecycleChanged(quorvia::host_api::LifecycleState state);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override;

private:
    [[nodiscard]] host_api::LifecycleState _currentState() const;
    void _reportState();
    /// Keeps the least size within the room of the screen the window is on, as that room changes too.
    void _followScreen(QScreen* screen);

    Tray& _tray;
    bool _trayIconPresent = false;
    bool _retired = false;
    int _unreadCount = 0;
    host_api::LifecycleState _reportedState = host_api::LifecycleState::hidden;
    QMetaObject::Connection _screenRoom;
};

} // namespace quorvia::host
