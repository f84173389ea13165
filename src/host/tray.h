#pragma once

#include <QObject>
#include <QString>

namespace quorvia::host {

/// The program's icon in the notification area.
class Tray : public QObject {
    Q_OBJECT

public:
    /// Answers whether the icon is there now.
    [[nodiscard]] virtual bool add(const QString& toolTip) = 0;
    virtual void remove() = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void showBalloon(const QString& title, const QString& body) = 0;

signals:
    void openRequested();
    void exitRequested();
};

} // namespace quorvia::host
