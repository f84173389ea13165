#pragma once

#include "features/auth/data/account_calls.h"
#include "features/auth/domain/devices.h"

namespace quorvia {

/// The account's devices, and both sides of a new device's approval.
class DeviceCalls : public AccountCalls {
public:
    using AccountCalls::AccountCalls;

    /// One short attempt that does not count against the route, as it is polled in the background.
    Task<DeviceManagementSnapshot> accountDevices();
    Task<> approveDeviceLogin(const QString& requestNo);
    Task<> rejectDeviceLogin(const QString& requestNo);
    Task<> revokeTrustedDevice(qint64 deviceId);
    Task<> kickDevice(qint64 deviceId);

    Task<DeviceApprovalSmsOptions> deviceApprovalSmsOptions(QString requestNo);
    Task<DeviceApprovalStatus> deviceApprovalStatus(QString requestNo);
    Task<> verifyDeviceApprovalCode(const QString& requestNo, const QString& approvalCode);
    Task<> sendDeviceApprovalSms(const QString& requestNo);
    Task<> verifyDeviceApprovalSms(const QString& requestNo, const QString& smsCode);
};

} // namespace quorvia
