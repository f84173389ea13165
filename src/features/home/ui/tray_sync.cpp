/*
 * Mirrors the controller's unread total to the tray and raises a notification when it grows while
 * the session is backgrounded. The change signal is connected before the desktop side starts, so
 * counts already flow through `_sync` during the start, while notifications wait for
 * `_desktopReady`. `end` cuts the signal and the running start before it clears the count.
 */
#include "features/home/ui/tray_sync.h"

#include "core/platform/kiv_windows_desktop.h"
#include "features/home/ui/home_session.h"

#include <algorithm>
#include <utility>

namespace quorvia {

TraySync::TraySync(HomeSession& session) : _session(session) {
    connect(&session.controller(), &ChatController::changed, this, &TraySync::_sync);
    _initialize();
}

Task<> TraySync::_initialize() {
    co_await KivWindowsDesktop::initialize();
    _lastTotalUnread = _session.controller().totalUnread();
    co_await KivWindowsDesktop::updateUnread(_lastTotalUnread);
    _desktopReady = true;
}

void TraySync::end() {
    if (std::exchange(_ended, true)) {
        return;
    }
    disconnect(&_session.controller(), nullptr, this, nullptr);
    // A start that is still under way would send the count again.
    endTasksOf(this);
    KivWindowsDesktop::updateUnread(0);
}

void TraySync::_sync() {
    const qint64 total = _session.controller().totalUnread();
    const qint64 before = std::exchange(_lastTotalUnread, total);
    if (total == before) {
        return;
    }
    KivWindowsDesktop::updateUnread(total);
    // Only growth is announced: from 3 to 5 notifies, from 5 to 3 just updates the count.
    if (_desktopReady && _session.isBackgrounded() && total > before) {
        const QList<KivChat>& chats = _session.controller().chats();
        const auto unread = std::ranges::find_if(chats, [](const KivChat& chat) { return chat.unread() > 0; });
        if (unread != chats.end()) {
            KivWindowsDesktop::showMessageNotification(unread->name(), unread->lastMessage());
        }
    }
}

} // namespace quorvia
