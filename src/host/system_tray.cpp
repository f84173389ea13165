#include "host/system_tray.h"

#include "base/text.h"

#include <QGuiApplication>

namespace quorvia::host {

SystemTray::SystemTray() {
    _menu.addAction(u"打开Quorvia"_s, this, &Tray::openRequested);
    _menu.addSeparator();
    _menu.addAction(u"退出程序"_s, this, &Tray::exitRequested);
    _icon.setContextMenu(&_menu);
    _icon.setIcon(QGuiApplication::windowIcon());
    connect(&_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            emit openRequested();
        }
    });
}

bool SystemTray::add(const QString& toolTip) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    _icon.setToolTip(toolTip);
    _icon.show();
    return true;
}

void SystemTray::remove() {
    _icon.hide();
}

void SystemTray::setToolTip(const QString& text) {
    _icon.setToolTip(text);
}

void SystemTray::showBalloon(const QString& title, const QString& body) {
    _icon.showMessage(title, body, QSystemTrayIcon::Information);
}

} // namespace quorvia::host
