/*
 * Declares the page that manages devices and approvals. The lists are replaced as a whole by each
 * accepted load, so the marks of running requests are kept apart from them, by id.
 */
#pragma once

#include "features/auth/domain/devices.h"
#include "features/mine/ui/wide_list_page.h"

#include <QSet>

namespace quorvia {

class DeviceCalls;
class KivAppState;

/// The account's devices and the sign-ins that wait for approval, and what the user may do about them.
class DeviceManagementPage final : public WideListPage {
    Q_OBJECT

public:
    explicit DeviceManagementPage(KivAppState& appState);

private:
    // What differs between kicking and revoking; the flow around it is the same for both.
    struct DeviceAction {
        QString question;
        QString explanation;
        Task<> (DeviceCalls::*call)(qint64);
        QString logAction;
        QString successText;
    };

    [[nodiscard]] QWidget* _deviceCard(const AccountDevice& device);
    [[nodiscard]] QWidget* _approvalCard(const PendingDeviceApproval& approval);

    Task<> _load();
    void _kick(const AccountDevice& device);
    void _revoke(const AccountDevice& device);
    Task<> _runDeviceAction(qint64 deviceId, DeviceAction action);
    Task<> _reviewApproval(QString requestNo, bool approve);
    void _showMessage(QString text);

    KivAppState& _appState;
    DeviceCalls& _calls;
    ui::State<QList<AccountDevice>> _devices{this};
    ui::State<QList<PendingDeviceApproval>> _approvals{this};
    ui::State<QString> _error{this};
    ui::State<bool> _loaded{this};
    ui::State<bool> _loading{this};
    // A set, because actions on several devices may run at once and each must lock only its own
    // row.
    ui::State<QSet<qint64>> _busyDevices{this};
    ui::State<QSet<QString>> _busyApprovals{this};
    // Raised by one at the start of each load; a load whose number no longer matches has been
    // overtaken.
    int _loadGeneration = 0;
};

} // namespace quorvia
