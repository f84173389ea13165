#pragma once

#include "base/clock.h"
#include "features/auth/data/kiv_app_state.h"

#include <QObject>

namespace quorvia {

class ScreenChooser;

/// Asks the server now and then for sign-ins that wait for this trusted device, and lets the user decide on one.
class DeviceApprovalWatcher final : public QObject {
public:
    DeviceApprovalWatcher(KivAppState& appState, ScreenChooser& chooser);

private:
    [[nodiscard]] QString _signedInUserId() const;
    void _onAppStateChanged();
    Task<> _checkPendingDeviceApproval();
    Task<> _showDeviceApprovalDialog(PendingDeviceApproval approval);

    KivAppState& _appState;
    ScreenChooser& _chooser;
    Timer _timer;
    Timer _recheckTimer;
    QString _lastUserId;
    /// Stays on while the check's dialog shows.
    bool _checking = false;
};

} // namespace quorvia
