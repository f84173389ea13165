#pragma once

#include "base/clock.h"
#include "features/auth/data/kiv_app_state.h"
#include "shared/components/kit/modal/dialog.h"

#include <QObject>
#include <QPointer>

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
    /// Whether the prompt ended for its request: the answer was taken, or the request went.
    Task<bool> _showDeviceApprovalDialog(PendingDeviceApproval approval);
    /// Closes the prompt when its request no longer waits.
    Task<> _followShownRequest();

    KivAppState& _appState;
    ScreenChooser& _chooser;
    Timer _timer;
    Timer _recheckTimer;
    Timer _followTimer;
    struct Shown {
        QPointer<ui::Dialog> dialog;
        QString requestNo;
        /// Closed because its request no longer waits.
        bool went = false;
    };
    Shown _shown;
    bool _following = false;
    QString _lastUserId;
    /// Stays on while the check's dialog shows.
    bool _checking = false;
};

} // namespace quorvia
