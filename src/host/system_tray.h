#pragma once

#include "host/tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace quorvia::host {

class SystemTray final : public Tray {
public:
    SystemTray();

    [[nodiscard]] bool add(const QString& toolTip) override;
    void remove() override;
    void setToolTip(const QString& text) override;
    void showBalloon(const QString& title, const QString& body) override;

private:
    QMenu _menu;
    QSystemTrayIcon _icon{this};
};

} // namespace quorvia::host
