#pragma once

#include "base/task.h"

#include <QObject>

namespace quorvia {

class HomeSession;

/// Keeps the tray's unread count current, and announces new messages while the window is away.
class TraySync : public QObject {
public:
    explicit TraySync(HomeSession& session);

    /// The session is over: the tray shows no count of its user's any more, and the next user starts from their own.
    void end();

private:
    Task<> _initialize();
    void _sync();

    HomeSession& _session;
    qint64 _lastTotalUnread = 0;
    bool _desktopReady = false;
    bool _ended = false;
};

} // namespace quorvia
