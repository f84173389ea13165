#pragma once

#include "base/task.h"

#include <QObject>

namespace quorvia {

class HomeSession;

/// Keeps the tray's unread count current, and announces new messages while the window is away.
class TraySync : public QObject {
public:
    explicit TraySync(HomeSession& session);

private:
    Task<> _initialize();
    void _sync();

    HomeSession& _session;
    qint64 _lastTotalUnread = 0;
    bool _desktopReady = false;
};

} // namespace quorvia
