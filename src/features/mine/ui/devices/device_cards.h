#pragma once

#include "features/auth/domain/devices.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Local time to the minute, "2026-03-07 09:05". Empty for an unknown time and one beyond the calendar.
[[nodiscard]] QString deviceTime(qint64 epochSeconds);

QWidget* deviceHintCard();

struct DeviceActions {
    ui::Condition busy;
    ui::Action onKick;
    ui::Action onRevoke;
};
QWidget* deviceCard(const AccountDevice& device, const DeviceActions& actions);

struct ApprovalActions {
    ui::Condition busy;
    ui::Action onApprove;
    ui::Action onReject;
};
QWidget* pendingDeviceCard(const PendingDeviceApproval& approval, const ApprovalActions& actions);

} // namespace quorvia
