#pragma once

#include "base/json.h"

#include <QList>

namespace quorvia {

struct AccountDevice {
    qint64 id = 0;
    QString deviceName;
    QString deviceKind;
    QString appVersion;
    QString lastIp;
    /// The device is trusted.
    bool status = false;
    bool online = false;
    /// It is this one.
    bool current = false;
    /// As the server gave it.
    qint64 lastSeenAt = 0;

    [[nodiscard]] static AccountDevice fromJson(const Json& map);

    friend bool operator==(const AccountDevice&, const AccountDevice&) = default;
};

/// A sign-in on a new device that waits for a trusted one. Whoever signs in chooses the texts.
struct PendingDeviceApproval {
    QString requestNo;
    /// What the user may type on the new device.
    QString approvalCode;
    QString deviceName;
    QString deviceKind;
    QString appVersion;
    QString requestIp;

    [[nodiscard]] static PendingDeviceApproval fromJson(const Json& map);

    friend bool operator==(const PendingDeviceApproval&, const PendingDeviceApproval&) = default;
};

struct DeviceManagementSnapshot {
    QList<AccountDevice> devices;
    QList<PendingDeviceApproval> approvals;

    [[nodiscard]] static DeviceManagementSnapshot fromResponse(const Json& reply);
    /// One text that changes when a device or an approval does, whatever their order.
    [[nodiscard]] QString fingerprint() const;
};

struct DeviceApprovalSmsOptions {
    bool enabled = false;
    QString phoneMasked;
};

struct DeviceApprovalStatus {
    /// Every other status is pending.
    static constexpr int kApproved = 1;
    static constexpr int kRejected = 2;
    static constexpr int kExpired = 3;

    qint64 status = 0;
};

} // namespace quorvia
